// The renderer: the bytes that bring a terminal from what it shows to the
// grid. No input or output here, so that tests can look at every byte.
#pragma once

#include <string>

#include "platform/terminal.h"

namespace kestrin::platform {

enum class ColourMode : std::uint8_t { ansi16, truecolor };

// What the terminal shows, as far as the renderer has made it so.
struct TerminalView {
  DisplayGrid cells;
  bool cells_known = false;    // false: unknown (start, resize); everything is drawn
  int colours_sent = -1;       // attribute of the colours last set, -1 none
  bool cursor_visible = true;  // unknown at start: taken as shown
  CursorStyle shape_sent = CursorStyle::hidden;  // hidden: no shape set yet
  int at_row = -1, at_column = -1;  // where the terminal's cursor is, 0-based; -1 unknown
};

struct RenderTarget {
  int rows;  // the terminal's size; only the part of the grid that fits is drawn
  int columns;
  ColourMode colours;
};

// Appends to out what brings the terminal from view to the grid, with the
// cursor at (cursor_row, cursor_column), 1-based, in the given style, and
// the beep when asked; updates view to match.
void render(TerminalView& view, const DisplayGrid& grid, int cursor_row, int cursor_column,
            CursorStyle style, bool beep, RenderTarget target, std::string& out);

// The SGR parameters of one PC colour (0-15) as foreground or background.
void append_colour(std::string& out, int colour, bool background, ColourMode mode);

}  // namespace kestrin::platform
