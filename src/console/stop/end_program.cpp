// SPDX-License-Identifier: MIT
// The normal end of the run.
#include "console/stop/end_program.h"

#include <algorithm>
#include <cstdlib>

#include "console/channel/channel.h"
#include "console/screen/colours.h"
#include "console/stop/end_note.h"
#include "console/screen/text_screen.h"
#include "console/stop/stop_note.h"
#include "platform/process/standard_streams.h"
#include "platform/terminal/terminal.h"

namespace kestrin {

// Ends a normal run in a fixed order: channels are closed while the console is still held, then
// the console is given back and standard output flushed, and only after that do the two notes go
// to standard error, below the restored screen.
void restore_console() {
  TextScreen& ts = text_screen;
  if (ts.key_line) {
    ts.key_line = false;
    fill_row(kScreenRows, kBlack * 16 + kWhite);  // as at start
  }
  // A pending wrap, column 81, lies outside the grid and becomes 80.
  int column = std::min(ts.cursor_column, kScreenColumns);
  if (ts.has_display && ts.activated)
    platform::terminal_present(ts.grid, ts.cursor_row, column, platform::CursorStyle::hidden);
  platform::terminal_restore(ts.cursor_row, column);
}

void end_program() {
  close_all_channels();
  restore_console();
  platform::stdout_flush();
  write_stop_note();
  write_end_note();
  std::exit(0);
}

}  // namespace kestrin
