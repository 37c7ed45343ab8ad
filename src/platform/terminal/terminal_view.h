// SPDX-License-Identifier: MIT
// What the renderer knows of the terminal: what it shows, how large it is,
// how many colours it takes, and where the cursor is to go.
#pragma once

#include <cstdint>

#include "platform/base/display_grid.h"
#include "platform/charset/locale_charset.h"
#include "platform/terminfo/terminal_capabilities.h"

namespace kestrin::platform {

enum class ColourMode : std::uint8_t { ansi16, truecolor };

// What the terminal shows, as far as the renderer has made it so.
struct TerminalView {
  DisplayGrid cells;
  bool cells_known = false;    // false: unknown (start, resize); everything is drawn
  int colours_sent = -1;       // attribute of the colours last set, -1 none
  bool cursor_visible = true;  // unknown at start: taken as shown
  CursorStyle shape_sent = CursorStyle::hidden;  // hidden: no shape set yet
  int cursor_colour_sent = -1;                   // PC colour of the cursor, -1: the terminal's own
  int at_row = -1, at_column = -1;  // where the terminal's cursor is, 0-based; -1 unknown
  bool line_drawing = false;        // the line-drawing set is switched on
  // The terminal is too small and shows the notice instead of the grid.
  bool notice_shown = false;
  // Set when the screen was cleared: the cells beside and below the grid on a
  // larger terminal are blanked too at the next render.
  bool clear_outside = false;
};

struct RenderTarget {
  int rows;  // the terminal's size
  int columns;
  ColourMode colours;
  const GlyphForm* glyphs = nullptr;               // null: UTF-8
  const TerminalCapabilities* terminal = nullptr;  // null: xterm's cursor shapes, no colour
};

struct RenderCursor {
  int row, column;  // 1-based; column 81 is the pending wrap
  CursorStyle style;
  int colour = -1;  // the foreground in force (0-15), shown as the cursor's colour; -1: none
};

}  // namespace kestrin::platform
