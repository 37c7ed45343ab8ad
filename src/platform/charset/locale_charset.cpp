// SPDX-License-Identifier: MIT
#include "platform/charset/locale_charset.h"

#include <langinfo.h>

#include <climits>
#include <clocale>
#include <cwchar>
#include <optional>
#include <string_view>

#include "platform/charset/code_page_437.h"

namespace kestrin::platform {

namespace {

bool is_utf8(std::string_view codeset) {
  return codeset == "UTF-8" || codeset == "utf-8" || codeset == "UTF8" || codeset == "utf8";
}

// The locale's byte for a character; only single printable bytes, so that
// nothing sent can act as a control or take two columns.
std::optional<char> locale_byte(char32_t character) {
  // Room for the longest form, since wcrtomb writes all its bytes before the length can be judged.
  char out[MB_LEN_MAX];
  std::mbstate_t state{};
  std::size_t length = std::wcrtomb(out, static_cast<wchar_t>(character), &state);
  // Also catches a character the locale lacks: wcrtomb then returns -1, as a size_t the largest
  // value.
  if (length != 1) return std::nullopt;
  auto byte = static_cast<unsigned char>(out[0]);
  if (byte < 0x20 || byte == 0x7F) return std::nullopt;
  return out[0];
}

// The VT100 line-drawing characters, the characters each stands for (double
// and mixed lines become the single line of the same shape), and the ASCII
// stand-in for a terminal without the set.
struct LineDrawingLetter {
  char letter;
  std::u32string_view characters;
  char stand_in;
};
// A character stands in one row only, so the search order does not matter. For example ║ is found
// in the row of 'x' and falls back to '|'.
constexpr LineDrawingLetter kLineDrawingLetters[] = {
    {'x', U"│║", '|'},   {'q', U"─═", '-'},   {'l', U"┌╔╒╓", '+'}, {'k', U"┐╗╕╖", '+'},
    {'m', U"└╚╘╙", '+'}, {'j', U"┘╝╛╜", '+'}, {'t', U"├╠╞╟", '+'}, {'u', U"┤╣╡╢", '+'},
    {'w', U"┬╦╤╥", '+'}, {'v', U"┴╩╧╨", '+'}, {'n', U"┼╬╪╫", '+'}, {'a', U"░▒▓", '#'},
    {'0', U"█", '#'},    {'g', U"±", '+'},    {'f', U"°", 'o'},    {'~', U"·∙•", '.'},
    {'{', U"π", '?'},    {'y', U"≤", '<'},    {'z', U"≥", '>'},    {'}', U"£", '?'},
    {'-', U"↑", '^'},    {'.', U"↓", 'v'},    {'+', U"→", '>'},    {',', U"←", '<'},
};

const LineDrawingLetter* line_drawing_letter(char32_t c) {
  for (const LineDrawingLetter& l : kLineDrawingLetters)
    if (l.characters.find(c) != std::u32string_view::npos) return &l;
  return nullptr;
}

// What the terminal sends for a VT100 line-drawing letter, from acsc pairs.
std::optional<char> acs_byte(const std::string& pairs, char letter) {
  // The pairs are letter, then byte: "qDx3" gives '3' for 'x'. The bound i + 1 skips an odd last
  // letter that has no byte.
  for (std::size_t i = 0; i + 1 < pairs.size(); i += 2)
    if (pairs[i] == letter) return pairs[i + 1];
  return std::nullopt;
}

char stand_in(char32_t c, const LineDrawingLetter* letter) {
  if (letter != nullptr) return letter->stand_in;
  // The full block and the shades lie in this range too, but have rows of their own and are
  // answered above.
  if (c >= 0x2580 && c <= 0x259F) return '#';  // the half blocks
  return '?';
}

GlyphForm single_byte_glyphs(const TerminalCapabilities& terminal) {
  GlyphForm form;
  bool has_line_drawing = !terminal.line_drawing_on.empty() && !terminal.line_drawing_off.empty();
  form.line_drawing_on = terminal.line_drawing_on;
  form.line_drawing_off = terminal.line_drawing_off;
  for (std::size_t code = 0; code < 256; ++code) {
    std::string& out = form.bytes[code];
    char32_t c = kCodePage437[code];
    if (code == 0 || code == 255) {
      out.assign(1, ' ');
    } else if (code >= 32 && code < 127) {
      out.assign(1, static_cast<char>(code));
    } else if (std::optional<char> byte = locale_byte(c)) {
      out.assign(1, *byte);
    } else {
      const LineDrawingLetter* letter = line_drawing_letter(c);
      std::optional<char> acs;
      if (letter != nullptr && has_line_drawing)
        acs = acs_byte(terminal.line_drawing_pairs, letter->letter);
      if (acs) {
        out.assign(1, *acs);
        // The bit goes with the byte: sent without the switch, a line whose pair is "qq" would
        // show as the letter q.
        form.line_drawing.set(static_cast<std::size_t>(code));
      } else {
        out.assign(1, stand_in(c, letter));
      }
    }
  }
  return form;
}

// Tries each high byte alone as a character of the current locale. In Latin-1, byte 0xE9 is é, so
// byte_code[233] becomes 130.
ByteCharset single_byte_input() {
  ByteCharset input;
  input.utf8 = true;  // until one byte above 127 turns out to be a character
  for (std::size_t byte = 0; byte < 256; ++byte) {
    input.byte_code[byte] = -1;
    if (byte < 128) continue;
    char in = static_cast<char>(byte);
    wchar_t wide;
    std::mbstate_t state{};
    // An invalid byte (-1) and the first byte of a longer sequence (-2) both fail this test and
    // keep their -1 entry.
    if (std::mbrtowc(&wide, &in, 1, &state) != 1) continue;
    // Cleared even when the character has no code page 437 code: the byte is still the locale's,
    // not a piece of UTF-8.
    input.utf8 = false;
    if (std::optional<std::uint8_t> code = code_from_unicode(static_cast<char32_t>(wide)))
      input.byte_code[byte] = *code;
  }
  return input;
}

}  // namespace

// Built on the first call and kept until the program ends, so the reference stays good.
const GlyphForm& utf8_glyph_form() {
  static const GlyphForm form = [] {
    GlyphForm f;
    for (std::size_t code = 0; code < 256; ++code)
      append_utf8(f.bytes[code], code == 0 || code == 255 ? U' ' : kCodePage437[code]);
    return f;
  }();
  return form;
}

LocaleCharset locale_charset(const TerminalCapabilities& terminal) {
  LocaleCharset charset;
  const char* codeset = nl_langinfo(CODESET);
  charset.codeset = codeset != nullptr ? codeset : "";
  charset.utf8 = is_utf8(charset.codeset);
  if (charset.utf8) {
    // A copy of the shared table. input keeps its defaults, which already say UTF-8.
    charset.glyphs = utf8_glyph_form();
    return charset;
  }
  charset.glyphs = single_byte_glyphs(terminal);
  charset.input = single_byte_input();
  return charset;
}

const LocaleCharset& plain_text_charset() {
  static const LocaleCharset charset = [] {
    // Must come before locale_charset, which reads the current LC_CTYPE. It changes that category
    // for the whole process, on the first call only.
    std::setlocale(LC_CTYPE, "");
    return locale_charset(TerminalCapabilities{});
  }();
  return charset;
}

}  // namespace kestrin::platform
