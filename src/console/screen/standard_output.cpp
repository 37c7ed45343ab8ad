// SPDX-License-Identifier: MIT
// Bytes meant for standard output: the error report, CONS: and CON.
#include "console/screen/standard_output.h"

#include "console/screen/controls.h"
#include "console/screen/display.h"
#include "console/screen/text_screen.h"
#include "platform/process/standard_streams.h"
#include "platform/terminal/terminal.h"

namespace kestrin {
namespace {

TextScreen& ts = text_screen;

// A teletype on the grid: CR, LF with scrolling, BEL, every other code a
// glyph; the cells keep their colours unless `recolour`.
void write_on_grid(std::string_view bytes, bool recolour) {
  activate_screen();
  for (char byte : bytes) {
    const unsigned char code = static_cast<unsigned char>(byte);
    switch (code) {
      case kReturn:
        ts.cursor_column = 1;
        break;
      case kLineFeed: {
        int column = ts.cursor_column;
        display_new_line();
        ts.cursor_column = column;
        break;
      }
      case kBell:
        platform::terminal_beep();
        break;
      default: {
        if (ts.cursor_column > kScreenColumns) display_new_line();
        Cell& cell = ts.grid[ts.cursor_row - 1][ts.cursor_column - 1];
        cell.code = code;
        if (recolour) cell.attribute = ts.attribute;
        ++ts.cursor_column;
      }
    }
  }
}

}  // namespace

void write_standard_output(std::string_view bytes) {
  if (ts.output_redirected) {
    platform::stdout_write(bytes);
    return;
  }
  write_on_grid(bytes, false);
}

void write_stop_text(std::string_view bytes) {
  if (ts.output_redirected) {
    platform::stdout_write(bytes);
    return;
  }
  write_on_grid(bytes, true);
}

void clear_rest_of_row() {
  if (ts.output_redirected) return;
  activate_screen();
  for (int column = ts.cursor_column; column <= kScreenColumns; ++column)
    ts.grid[ts.cursor_row - 1][column - 1] = {32, ts.attribute};
}

}  // namespace kestrin
