#include "platform/locale_charset.h"

#include <langinfo.h>

#include <climits>
#include <cwchar>
#include <optional>
#include <string_view>

#include "platform/code_page_437.h"

namespace kestrin::platform {

namespace {

// Matches these four spellings exactly; any other codeset name takes the single-byte path.
bool is_utf8(std::string_view codeset) {
  return codeset == "UTF-8" || codeset == "utf-8" || codeset == "UTF8" || codeset == "utf8";
}

// The locale's byte for a character; only single printable bytes, so that
// nothing sent can act as a control or take two columns.
std::optional<char> locale_byte(char32_t character) {
  char out[MB_LEN_MAX];
  // A fresh state for each call, so no character depends on the one before.
  std::mbstate_t state{};
  std::size_t length = std::wcrtomb(out, static_cast<wchar_t>(character), &state);
  // A failed conversion returns the largest size_t value, so this test rejects it along with
  // multibyte results.
  if (length != 1) return std::nullopt;
  // Where char is signed, a byte above 127 would be negative and fail the test against 0x20.
  auto byte = static_cast<unsigned char>(out[0]);
  if (byte < 0x20 || byte == 0x7F) return std::nullopt;
  return out[0];
}

// The VT100 line-drawing character that stands for a code, 0 for none.
// Double and mixed lines become the single line of the same shape.
char line_drawing_letter(char32_t c) {
  switch (c) {
    case 0x2502: case 0x2551:                                        return 'x';  // │ ║
    case 0x2500: case 0x2550:                                        return 'q';  // ─ ═
    case 0x250C: case 0x2554: case 0x2552: case 0x2553:              return 'l';  // ┌ ╔ ╒ ╓
    case 0x2510: case 0x2557: case 0x2555: case 0x2556:              return 'k';  // ┐ ╗ ╕ ╖
    case 0x2514: case 0x255A: case 0x2558: case 0x2559:              return 'm';  // └ ╚ ╘ ╙
    case 0x2518: case 0x255D: case 0x255B: case 0x255C:              return 'j';  // ┘ ╝ ╛ ╜
    case 0x251C: case 0x2560: case 0x255E: case 0x255F:              return 't';  // ├ ╠ ╞ ╟
    case 0x2524: case 0x2563: case 0x2561: case 0x2562:              return 'u';  // ┤ ╣ ╡ ╢
    case 0x252C: case 0x2566: case 0x2564: case 0x2565:              return 'w';  // ┬ ╦ ╤ ╥
    case 0x2534: case 0x2569: case 0x2567: case 0x2568:              return 'v';  // ┴ ╩ ╧ ╨
    case 0x253C: case 0x256C: case 0x256A: case 0x256B:              return 'n';  // ┼ ╬ ╪ ╫
    case 0x2591: case 0x2592: case 0x2593:                           return 'a';  // shades
    case 0x2588:                                                     return '0';  // █
    case 0x00B1: return 'g';  // ±
    case 0x00B0: return 'f';  // °
    case 0x00B7: case 0x2219: case 0x2022: return '~';  // middle dots, bullet
    case 0x03C0: return '{';  // π
    case 0x2264: return 'y';  // ≤
    case 0x2265: return 'z';  // ≥
    case 0x00A3: return '}';  // £
    case 0x2191: return '-';  // ↑
    case 0x2193: return '.';  // ↓
    case 0x2192: return '+';  // →
    case 0x2190: return ',';  // ←
    default: return 0;
  }
}

// What the terminal sends for a VT100 line-drawing letter, from acsc pairs.
std::optional<char> acs_byte(const std::string& pairs, char letter) {
  // Steps by two so that only the first of each pair is compared: in "qxx|" the letter 'x' gives
  // '|', not the byte after the first x. An odd byte at the end is ignored.
  for (std::size_t i = 0; i + 1 < pairs.size(); i += 2)
    if (pairs[i] == letter) return pairs[i + 1];
  return std::nullopt;
}

// Chooses an ASCII look-alike by the line-drawing letter, and looks at the character itself only
// when the letter is 0. For ╔ the letter is 'l', which gives '+'.
char stand_in(char32_t c, char letter) {
  switch (letter) {
    case 'x': return '|';
    case 'q': return '-';
    case 'a': case '0': return '#';
    case 'g': return '+';
    case 'f': return 'o';
    case '~': return '.';
    case 'y': return '<';
    case 'z': return '>';
    case '-': return '^';
    case '.': return 'v';
    case '+': return '>';
    case ',': return '<';
    case 0: break;
    default: return '+';  // corners, tees, crossings
  }
  if (c >= 0x2580 && c <= 0x259F) return '#';  // the half blocks
  return '?';
}

GlyphForm single_byte_glyphs(const TerminalCapabilities& terminal) {
  GlyphForm form;
  // Both strings are required, since without the one that switches off, later text would stay in
  // line drawing.
  bool has_line_drawing = !terminal.line_drawing_on.empty() && !terminal.line_drawing_off.empty();
  form.line_drawing_on = terminal.line_drawing_on;
  form.line_drawing_off = terminal.line_drawing_off;
  for (int code = 0; code < 256; ++code) {
    std::string& out = form.bytes[code];
    char32_t c = kCodePage437[code];
    if (code == 0 || code == 255) {
      out.assign(1, ' ');
    } else if (code >= 32 && code < 127) {
      out.assign(1, static_cast<char>(code));
    } else if (std::optional<char> byte = locale_byte(c)) {
      out.assign(1, *byte);
    } else {
      char letter = line_drawing_letter(c);
      std::optional<char> acs;
      if (letter != 0 && has_line_drawing) acs = acs_byte(terminal.line_drawing_pairs, letter);
      if (acs) {
        out.assign(1, *acs);
        // Marks the byte as one that has its meaning only between the on and off strings. With the
        // pair "x3", code 186 (║) becomes '3' with its bit set; with no line drawing it becomes
        // '|' with the bit clear.
        form.line_drawing.set(static_cast<std::size_t>(code));
      } else {
        out.assign(1, stand_in(c, letter));
      }
    }
  }
  return form;
}

// Tries each byte above 127 alone as a character of the locale. A byte that is no character, or
// one with no code page 437 form, keeps -1, as do those below 128. If none decodes, utf8 stays
// true.
ByteCharset single_byte_input() {
  ByteCharset input;
  input.utf8 = true;  // until one byte above 127 turns out to be a character
  for (int byte = 0; byte < 256; ++byte) {
    input.byte_code[byte] = -1;
    if (byte < 128) continue;
    char in = static_cast<char>(byte);
    wchar_t wide;
    // A new state for each byte, so an incomplete or invalid one cannot affect the next.
    std::mbstate_t state{};
    if (std::mbrtowc(&wide, &in, 1, &state) != 1) continue;
    // Cleared before the lookup, so a character without a code page 437 form still shows that the
    // locale is single-byte.
    input.utf8 = false;
    if (std::optional<std::uint8_t> code = code_from_unicode(static_cast<char32_t>(wide)))
      input.byte_code[byte] = *code;
  }
  return input;
}

}  // namespace

// Built on the first call and kept for the whole run, so the reference stays valid. Codes 0 and
// 255 become spaces, as in the single-byte table.
const GlyphForm& utf8_glyph_form() {
  static const GlyphForm form = [] {
    GlyphForm f;
    for (int code = 0; code < 256; ++code)
      append_utf8(f.bytes[code], code == 0 || code == 255 ? U' ' : kCodePage437[code]);
    return f;
  }();
  return form;
}

LocaleCharset locale_charset(const TerminalCapabilities& terminal) {
  LocaleCharset charset;
  const char* codeset = nl_langinfo(CODESET);
  // A null codeset becomes an empty name, which is not UTF-8 and so leads to the single-byte
  // tables.
  charset.codeset = codeset != nullptr ? codeset : "";
  charset.utf8 = is_utf8(charset.codeset);
  if (charset.utf8) {
    charset.glyphs = utf8_glyph_form();
    return charset;
  }
  charset.glyphs = single_byte_glyphs(terminal);
  charset.input = single_byte_input();
  return charset;
}

}  // namespace kestrin::platform
