// SPDX-License-Identifier: MIT
// Code page 437 in the terminal's character set, both ways.
//
// With a UTF-8 locale every code is sent as the UTF-8 form of its glyph and
// typed bytes are read as UTF-8. Any other codeset (the C locale included)
// gets a table made once from the C library's conversion in the current
// LC_CTYPE: a code is sent as the locale's byte for its character where the
// charset has one, else through the terminal's line-drawing set (box lines,
// double lines as the single ones), else as a visible ASCII stand-in; typed
// bytes are the locale's characters.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <string>

#include "platform/terminfo/terminal_capabilities.h"

namespace kestrin::platform {

// What to send for each code. Codes in line_drawing are sent between
// line_drawing_on and line_drawing_off.
struct GlyphForm {
  std::array<std::string, 256> bytes;
  std::bitset<256> line_drawing;
  std::string line_drawing_on, line_drawing_off;
};

// How a typed byte of 128-255 is read. utf8: as UTF-8 (a UTF-8 locale, or one
// with no characters above 127 at all, as the C locale, where a UTF-8
// terminal's bytes are taken as what they are). Otherwise byte_code holds the
// code page 437 code of each byte, or -1 where it has none.
struct ByteCharset {
  bool utf8 = true;
  std::array<std::int16_t, 256> byte_code{};
};

struct LocaleCharset {
  std::string codeset;  // as the C library names it ("UTF-8", "ANSI_X3.4-1968", ...)
  bool utf8 = true;
  GlyphForm glyphs;
  ByteCharset input;
};

// The UTF-8 form: 0 and 255 are blanks, everything else its glyph.
const GlyphForm& utf8_glyph_form();

// From the current LC_CTYPE (setlocale done by the caller) and the terminal's
// line-drawing set.
LocaleCharset locale_charset(const TerminalCapabilities& terminal);

// The form of plain text lines (the command-line tools' output, which may go
// to a file): the locale of the environment (taken here, once), with no
// line-drawing set, so box lines are their stand-ins there.
const LocaleCharset& plain_text_charset();

}  // namespace kestrin::platform
