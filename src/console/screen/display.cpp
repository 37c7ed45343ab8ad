// SPDX-License-Identifier: MIT
// The grid on the display: colours, clearing, placing, output at the cursor,
// the cursor itself and bringing the terminal up to date.
#include "console/screen/display.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "console/errors/run_error.h"
#include "console/screen/controls.h"
#include "console/screen/text_screen.h"
#include "platform/process/standard_streams.h"
#include "platform/terminal/terminal.h"

namespace kestrin {
namespace {

TextScreen& ts = text_screen;

}  // namespace

void activate_screen() {
  ts.cursor_visible = false;
  if (ts.activated) return;
  ts.activated = true;
  if (ts.scroll_pending) {
    ts.scroll_pending = false;
    scroll_window();
  }
}

// ---- Colours, clearing, placing ----------------------------------------------

void set_color(std::optional<int> foreground, std::optional<int> background, CallSite site) {
  activate_screen();
  if (!foreground && !background) raise_error(kIllegalFunctionCall, site);
  int fg = foreground.value_or(ts.foreground);
  int bg = background.value_or(ts.background);
  if (fg < 0 || fg > 31 || bg < 0 || bg > 15) raise_error(kIllegalFunctionCall, site);
  ts.foreground = fg;
  ts.background = bg;
  // A cell shows only backgrounds 0-7; foregrounds 16-31 blink.
  ts.attribute = static_cast<std::uint8_t>((fg >= 16 ? 128 : 0) + (bg % 8) * 16 + fg % 16);
}

void set_key_line(bool on) {
  ts.key_line = on;
  fill_row(kScreenRows, ts.attribute);
  if (!on) return;
  // Eight cells per key: its number, then its (always empty) label.
  for (int key = 1; key <= 10; ++key) {
    Cell* cell = &ts.grid[kScreenRows - 1][std::ptrdiff_t{key - 1} * 8];
    if (key < 10) {
      cell[0].code = static_cast<std::uint8_t>('0' + key);
    } else {
      cell[0].code = '1';
      cell[1].code = '0';
    }
  }
}

void clear_screen() {
  activate_screen();
  for (int row = kWindowTop; row <= kWindowBottom; ++row) fill_row(row, ts.attribute);
  if (ts.key_line)
    set_key_line(true);
  else
    fill_row(kScreenRows, ts.attribute);
  ts.cursor_row = kWindowTop;
  ts.cursor_column = 1;
  platform::terminal_screen_cleared();
}

void locate(std::optional<int> row, std::optional<int> column, CallSite site) {
  int r = row.value_or(ts.cursor_row);
  int c = column.value_or(ts.cursor_column);
  if (row) {
    bool allowed = in_window(r) || (r == kScreenRows && !ts.key_line);
    if (!allowed) raise_error(kIllegalFunctionCall, site);
  }
  if (column && (c < 1 || c > kScreenColumns)) raise_error(kIllegalFunctionCall, site);
  activate_screen();
  ts.cursor_row = r;
  ts.cursor_column = c;
}

// ---- Output on the display ---------------------------------------------------

void scroll_window() {
  std::memmove(&ts.grid[kWindowTop - 1], &ts.grid[kWindowTop],
               sizeof(ts.grid[0]) * (kWindowBottom - kWindowTop));
  fill_row(kWindowBottom, ts.attribute);
}

void display_new_line() {
  activate_screen();
  ts.cursor_column = 1;
  if (ts.cursor_row == kScreenRows) ts.cursor_row = kWindowBottom;
  if (ts.cursor_row == kWindowBottom)
    scroll_window();
  else
    ++ts.cursor_row;
}

void display_put_glyph(std::uint8_t code) {
  activate_screen();
  if (ts.cursor_column > kScreenColumns) display_new_line();
  ts.grid[ts.cursor_row - 1][ts.cursor_column - 1] = {code, ts.attribute};
  ++ts.cursor_column;
}

void display_put_char(std::uint8_t code) {
  activate_screen();
  int& row = ts.cursor_row;
  int& column = ts.cursor_column;
  switch (code) {
    case kBell:
      platform::terminal_beep();
      break;
    case kTab:
      do display_put_glyph(32);
      while ((ts.cursor_column - 1) % 8 != 0);
      break;
    case kLineFeed:
    case kReturn:
      display_new_line();
      break;
    case kHomeCursor:
      row = kWindowTop;
      column = 1;
      break;
    case kFormFeed:
      clear_screen();
      break;
    case kCursorRight:
      if (column < kScreenColumns)
        ++column;
      else if (in_window(row) && row != kWindowBottom) {
        ++row;
        column = 1;
      }
      break;
    case kCursorLeft:
      if (column > 1)
        --column;
      else if (in_window(row) && row != kWindowTop) {
        --row;
        column = kScreenColumns;
      }
      break;
    case kCursorUp:
      if (in_window(row) && row != kWindowTop) --row;
      break;
    case kCursorDown:
      if (in_window(row) && row != kWindowBottom) ++row;
      break;
    default:
      display_put_glyph(code);
  }
}

// ---- Cursor and presenting ---------------------------------------------------------

void show_cursor(CursorShape shape) {
  activate_screen();
  ts.cursor_visible = true;
  ts.cursor_shape = shape;
}

void hide_cursor() {
  ts.cursor_visible = false;
}

void flush_display() {
  // A line-mode terminal shows the prompt before the user types the answer.
  if (ts.line_mode) platform::stdout_flush();
  // Until the program first touches the display, the terminal keeps what it
  // showed at start: the grid does not know that content.
  if (!ts.has_display || !ts.activated) return;
  platform::CursorStyle style = platform::CursorStyle::hidden;
  if (ts.cursor_visible)
    style = ts.cursor_shape == CursorShape::insert ? platform::CursorStyle::block
                                                   : platform::CursorStyle::underline;
  // The cursor in the colour the next typed character gets.
  platform::terminal_present(ts.grid, ts.cursor_row, std::min(ts.cursor_column, kScreenColumns),
                             style, ts.attribute & 15);
}

}  // namespace kestrin
