// SPDX-License-Identifier: MIT
// The renderer: the bytes that bring a terminal from what it shows to the
// grid. No input or output here, so that tests can look at every byte.
#pragma once

#include <string>

#include "platform/terminal/terminal_view.h"

namespace kestrin::platform {

// Appends to out what brings the terminal from view to the grid, with the
// cursor as given and the beep when asked; updates view to match. On a
// terminal smaller than the grid a notice of the size needed takes the
// grid's place.
void render(TerminalView& view, const DisplayGrid& grid, RenderCursor cursor, bool beep,
            RenderTarget target, std::string& out);
// The same with the cursor in the terminal's own colour.
void render(TerminalView& view, const DisplayGrid& grid, int cursor_row, int cursor_column,
            CursorStyle style, bool beep, RenderTarget target, std::string& out);

}  // namespace kestrin::platform
