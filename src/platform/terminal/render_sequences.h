// SPDX-License-Identifier: MIT
// The escape sequences the renderer sends, each only when it changes what
// the terminal has: colours, the cursor's place, visibility and colour, the
// line-drawing set. Each keeps the view up to date.
#pragma once

#include <cstdint>
#include <string>

#include "platform/terminal/terminal_view.h"

namespace kestrin::platform {

// The pictures of codes 1-31 and 127 come from symbol fonts whose width some
// terminals get wrong; the cursor is placed afresh after each of them.
inline bool may_misplace_cursor(std::uint8_t code) {
  return (code >= 1 && code < 32) || code == 127;
}

inline void append_number(std::string& out, int n) {
  out += std::to_string(n);
}

inline int background_of(int attribute) {
  return (attribute >> 4) & 7;
}

// ESC [ n final, n left out where it is 1 (the default of these sequences).
inline void csi(std::string& out, int n, char final) {
  out += "\x1b[";
  if (n != 1) append_number(out, n);
  out += final;
}

// The SGR parameters of one PC colour (0-15) as foreground or background.
void append_colour(std::string& out, int colour, bool background, ColourMode mode);

void set_colours(TerminalView& view, std::uint8_t attribute, ColourMode mode, std::string& out);
// A blank shows only its background: the foreground and blink in force stay.
void set_background(TerminalView& view, std::uint8_t attribute, ColourMode mode, std::string& out);
// The terminal's own colours.
void default_colours(TerminalView& view, std::string& out);

// Beyond the grid (the notice, the cells outside it): an absolute move.
void jump_to(TerminalView& view, int row, int column, std::string& out);
void set_cursor_visible(TerminalView& view, bool visible, std::string& out);
// The cursor in a PC colour (0-15; -1 leaves it).
void set_cursor_colour(TerminalView& view, int colour, const TerminalCapabilities& terminal,
                       std::string& out);
void set_line_drawing(TerminalView& view, bool on, const GlyphForm& form, std::string& out);

// The cursor shapes of xterm, for a terminal that names none.
const TerminalCapabilities& xterm_cursor();

}  // namespace kestrin::platform
