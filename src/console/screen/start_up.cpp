// SPDX-License-Identifier: MIT
// The console taken over at start.
#include "console/screen/start_up.h"

#include <algorithm>

#include "console/screen/colours.h"
#include "console/screen/keys.h"
#include "console/screen/text_screen.h"
#include "platform/keyboard/keyboard.h"
#include "platform/process/signals.h"
#include "platform/process/standard_streams.h"
#include "platform/terminal/terminal.h"
#include "platform/terminal/terminal_profile.h"

namespace kestrin {
namespace {

TextScreen& ts = text_screen;

}  // namespace

void claim_standard_streams() {
  platform::open_closed_standard_streams();
}

void init_console() {
  // Every run, also one without a terminal: a signal must still remove a
  // save's temporary file.
  platform::install_signal_handlers();
  platform::TerminalStart start = platform::terminal_start();
  ts = TextScreen{};
  // What the console shows at start is not known here; the terminal keeps it
  // until the program writes over it.
  // The colours at start: white on black, attribute 7.
  ts.foreground = kWhite;
  ts.background = kBlack;
  ts.attribute = kBlack * 16 + kWhite;
  for (int row = 1; row <= kScreenRows; ++row) fill_row(row, ts.attribute);
  ts.cursor_shape = CursorShape::normal;
  ts.cursor_row = std::clamp(start.cursor_row, 1, kScreenRows);
  ts.cursor_column = std::clamp(start.cursor_column, 1, kScreenColumns);
  if (ts.cursor_row == kScreenRows) {
    ts.cursor_row = kWindowBottom;
    ts.scroll_pending = true;
  }
  ts.line_mode = start.line_mode;
  ts.input_redirected = !start.stdin_is_terminal || start.line_mode;
  ts.output_redirected = !start.stdout_is_terminal || start.line_mode;
  ts.has_display = start.has_display;
  ts.screen_set_up = true;
  if (start.profile != nullptr)
    platform::keyboard_use(&start.profile->keys, &start.profile->charset.input);
  ts.stream_column = 1;
  forget_held_key();
}

void init_without_screen() {
  platform::install_signal_handlers();
  ts = TextScreen{};
  ts.input_redirected = true;
  ts.output_redirected = true;
  ts.stream_column = 1;
}

}  // namespace kestrin
