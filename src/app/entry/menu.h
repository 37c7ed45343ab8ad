// SPDX-License-Identifier: MIT
// The menu window and its command keys: S saves, N starts a new tube, E exits.
#pragma once

namespace kestrin {

// A double-line frame centred on (row, column) around an inner area of
// height x width (both even), the frame in foreground on background and the
// inside filled with fill on fill, a one-cell margin in background.
void draw_window(int row, int column, int height, int width, int background, int foreground,
                 int fill);

// Draws the menu and takes keys until N (returns) or E (ends the program).
void run_menu();

}  // namespace kestrin
