// SPDX-License-Identifier: MIT
// The text screen's state: the 80x25 grid of coloured cells, the cursor, the
// colours, the scrolling text window (rows 1-24) and the key line on row 25.
#pragma once

#include <cstdint>

#include "platform/base/display_grid.h"

namespace kestrin {

constexpr int kScreenRows = 25;
constexpr int kScreenColumns = 80;
constexpr int kWindowTop = 1;
constexpr int kWindowBottom = 24;

using Cell = platform::DisplayCell;

enum class CursorShape : std::uint8_t { normal, insert };

// The one screen state of the run.
struct TextScreen {
  Cell grid[kScreenRows][kScreenColumns];
  int cursor_row;     // 1-25
  int cursor_column;  // 1-81; 81 is the pending wrap
  int foreground;     // 0-31 as last given to set_color
  int background;     // 0-15
  std::uint8_t attribute;
  bool cursor_visible;
  CursorShape cursor_shape;
  bool activated;
  bool scroll_pending;
  bool key_line;
  bool input_redirected;
  bool output_redirected;
  // The terminal keeps its own line mode (it cannot place a cursor): both
  // streams are redirected to it, and it has echoed every typed line.
  bool line_mode;
  bool has_display;
  // init_console took the console: the grid and cursor are in use. A run
  // without the screens (--batch) never sets it, and SCRN: is then standard
  // output.
  bool screen_set_up;
  int stream_column;  // column of redirected standard output, for the fit test
};
extern TextScreen text_screen;

// A grid row (1-25) all blanks in `attribute`.
void fill_row(int row, std::uint8_t attribute);
// Whether a row (1-25) lies in the scrolling text window.
bool in_window(int row);

}  // namespace kestrin
