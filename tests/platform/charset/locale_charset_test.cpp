// SPDX-License-Identifier: MIT
#include "platform/charset/locale_charset.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "platform/keyboard/key_decoder.h"

namespace kestrin::platform {
namespace {

// Runs with LC_CTYPE set to the locale, then back to C.
struct InLocale {
  // setlocale returns null when the system lacks the locale and leaves the current one in force,
  // so ok has to be checked before a result is believed.
  explicit InLocale(const char* name) { ok = std::setlocale(LC_CTYPE, name) != nullptr; }
  // The locale belongs to the whole process, so without this the next test would run in whatever
  // locale this one chose.
  ~InLocale() { std::setlocale(LC_CTYPE, "C"); }
  bool ok;
};

// The result is built while `in` is still alive, and the locale goes back to C as the function
// returns. A missing locale is recorded as a failure, but the function still returns a charset.
LocaleCharset charset_in(const char* locale, const char* term) {
  InLocale in(locale);
  EXPECT_TRUE(in.ok) << locale << " is missing (scripts/install-deps.sh generates it)";
  return locale_charset(read_terminal_capabilities(term, false));
}

// One expected table row: `code` indexes both glyph tables, and `line_drawing` tells whether the
// bytes mean a line only while the line drawing set is switched on.
struct Glyph {
  std::size_t code;
  std::string bytes;
  bool line_drawing;
};

void expect_glyphs(const LocaleCharset& charset, std::initializer_list<Glyph> glyphs) {
  for (const Glyph& g : glyphs) {
    EXPECT_EQ(charset.glyphs.bytes[g.code], g.bytes) << g.code;
    EXPECT_EQ(charset.glyphs.line_drawing[g.code], g.line_drawing) << g.code;
  }
}

// Every code is one printable byte: nothing can act as a control (the C1
// bytes of UTF-8 did in a Latin-1 terminal) or take two columns.
void expect_single_printable_bytes(const LocaleCharset& charset) {
  for (std::size_t code = 0; code < 256; ++code) {
    const std::string& bytes = charset.glyphs.bytes[code];
    // A failed ASSERT returns from this helper only, not from the calling test. It also keeps
    // bytes[0] below from reading an empty string.
    ASSERT_EQ(bytes.size(), 1u) << code;
    // Plain char may be signed, and 0xE9 would then be negative and fail the range test below.
    auto b = static_cast<unsigned char>(bytes[0]);
    EXPECT_TRUE(b >= 0x20 && b != 0x7F && (b < 0x80 || b >= 0xA0)) << code << " sends " << int(b);
  }
}

TEST(LocaleCharset, Utf8KeepsTheGlyphs) {
  LocaleCharset charset = charset_in("C.UTF-8", "xterm-256color");
  EXPECT_TRUE(charset.utf8);
  EXPECT_TRUE(charset.input.utf8);
  // Compares all the codes at once; the rows further down spell out a few of them.
  EXPECT_EQ(charset.glyphs.bytes, utf8_glyph_form().bytes);
  EXPECT_TRUE(charset.glyphs.line_drawing.none());
  expect_glyphs(charset, {{201, "\u2554", false},
                          {205, "\u2550", false},
                          {130, "\u00e9", false},
                          {1, "\u263a", false},
                          {0, " ", false},
                          {255, " ", false}});
}

TEST(LocaleCharset, CLocaleDrawsLinesThroughTheLineDrawingSet) {
  LocaleCharset charset = charset_in("C", "xterm-256color");
  EXPECT_FALSE(charset.utf8);
  // ESC ( 0 selects the line drawing characters and ESC ( B returns to ASCII, so a glyph marked
  // line_drawing has to be sent between the two.
  EXPECT_EQ(charset.glyphs.line_drawing_on, "\x1b(0");
  EXPECT_EQ(charset.glyphs.line_drawing_off, "\x1b(B");
  expect_single_printable_bytes(charset);
  expect_glyphs(charset, {{'A', "A", false},
                          {201, "l", true},  // ╔ as ┌
                          {187, "k", true},
                          {200, "m", true},
                          {188, "j", true},
                          {205, "q", true},
                          {186, "x", true},
                          {197, "n", true},
                          {219, "#", false},  // xterm's set has no block
                          {241, "g", true},   // ±, which ASCII lacks
                          {130, "?", false},
                          {1, "?", false},
                          {0, " ", false},
                          {255, " ", false}});
  // Nothing above 127 is a character in C: a UTF-8 terminal's bytes are
  // taken as UTF-8.
  EXPECT_TRUE(charset.input.utf8);
}

TEST(LocaleCharset, Latin1HasItsOwnCharactersAndLinesFromTheSet) {
  LocaleCharset charset = charset_in("en_US.ISO-8859-1", "screen");
  EXPECT_FALSE(charset.utf8);
  EXPECT_EQ(charset.codeset, "ISO-8859-1");
  // This terminal switches with the single shift-out byte 0x0E, where xterm above uses an escape
  // sequence.
  EXPECT_EQ(charset.glyphs.line_drawing_on, "\x0e");
  expect_single_printable_bytes(charset);
  expect_glyphs(charset, {{130, "\xe9", false},  // é
                          {225, "\xdf", false},  // ß
                          {230, "\xb5", false},  // µ
                          {241, "\xb1", false},  // ± from Latin-1, not the line set
                          {248, "\xb0", false},
                          {156, "\xa3", false},
                          {201, "l", true},
                          {205, "q", true},
                          {224, "?", false},  // α
                          {3, "?", false}});
  EXPECT_FALSE(charset.input.utf8);
  // Input runs the glyph table backwards: code 130 is sent as 0xE9 above, and a typed 0xE9 gives
  // 130 again. A byte that stands for no code holds -1.
  EXPECT_EQ(charset.input.byte_code[0xE9], 130);
  EXPECT_EQ(charset.input.byte_code[0xB5], 230);
  EXPECT_EQ(charset.input.byte_code[0xA0], 255);
  EXPECT_EQ(charset.input.byte_code[0xA4], -1);  // ¤ has no code
  EXPECT_EQ(charset.input.byte_code[0x90], -1);  // a C1 control
}

TEST(LocaleCharset, WithoutALineDrawingSetLinesAreAscii) {
  LocaleCharset charset = charset_in("C", "dumb");
  expect_single_printable_bytes(charset);
  // With no set to switch to, no code may be flagged, and corners, lines and blocks fall back to
  // plain ASCII such as + - | and #.
  EXPECT_TRUE(charset.glyphs.line_drawing.none());
  expect_glyphs(charset, {{201, "+", false},
                          {205, "-", false},
                          {186, "|", false},
                          {219, "#", false},
                          {223, "#", false},
                          {241, "+", false}});
}

// Decodes the bytes with a fresh decoder and writes each key as its decimal code, or as "beep"
// when it is unmappable, with a space after each. The decoder keeps only a pointer to the charset,
// which must outlive the call.
std::string typed(const ByteCharset* charset, std::string_view bytes) {
  KeyDecoder decoder;
  decoder.charset = charset;
  std::vector<DecodedKey> out;
  decoder_bytes_in(decoder, {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()},
                   out);
  // Signalled after the last byte, so that input left unfinished at the end is settled before the
  // text is built.
  decoder_timeout(decoder, out);
  std::string text;
  for (const DecodedKey& k : out)
    text += k.unmappable ? "beep " : std::to_string(k.key.character) + ' ';
  return text;
}

TEST(LocaleCharset, TypedBytesAreReadInTheLocale) {
  LocaleCharset latin1 = charset_in("en_US.ISO-8859-1", "xterm-256color");
  // The literal is split because a hex escape takes every hex digit that follows, and the letter a
  // would be read as part of \xa4. The bytes give 130, a beep for 0xA4, 97 for the letter and 241
  // for 0xB1.
  EXPECT_EQ(typed(&latin1.input,
                  "\xe9\xa4"
                  "a\xb1"),
            "130 beep 97 241 ");
  // Two Latin-1 characters (Ã, ©; neither has a code), not one UTF-8 é.
  EXPECT_EQ(typed(&latin1.input, "\xc3\xa9"), "beep beep ");
  LocaleCharset c = charset_in("C", "xterm-256color");
  // The C locale reads input as UTF-8, so the two bytes join into one é, code 130.
  EXPECT_EQ(typed(&c.input,
                  "\xc3\xa9"
                  "a"),
            "130 97 ");
  // 0xE9 opens a three-byte UTF-8 sequence that the letter cannot continue. The broken start gives
  // one beep, and the letter is still delivered as 97.
  EXPECT_EQ(typed(&c.input,
                  "\xe9"
                  "a"),
            "beep 97 ");
  // Without a charset the decoder reads UTF-8 too.
  EXPECT_EQ(typed(nullptr, "\xc3\xa9"), "130 ");
}

}  // namespace
}  // namespace kestrin::platform
