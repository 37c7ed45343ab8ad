// SPDX-License-Identifier: MIT
// The display: the terminal that shows the 80x25 cell grid.
//
// The display is the terminal on standard output; if standard output is
// redirected, the terminal on standard input; if neither is a terminal there
// is no display and every call here is a no-op. Nothing above this layer
// touches termios or escape sequences.
#pragma once

#include "platform/base/display_grid.h"

namespace kestrin::platform {

struct TerminalProfile;

struct TerminalStart {
  bool stdin_is_terminal;
  bool stdout_is_terminal;
  bool has_display;
  int cursor_row;     // 1-based, where the terminal's cursor stood at start
  int cursor_column;  // (1, 1 when it did not answer the position report)
  // The terminal cannot place its cursor (TERM=dumb and the like): it is left
  // in its own line mode (echo, line editing, Ctrl-C as SIGINT) and serves
  // as a stream both ways; there is no display.
  bool line_mode;
  // What TERM, its terminfo entry and the locale say; null without a terminal.
  const TerminalProfile* profile;
};

// Takes the locale's character type and the terminal over: raw mode (no
// echo, no canonical mode, no signal keys, no flow control, no output
// processing), the keypad in its application mode, asks the cursor position,
// and notes for the signal handlers (install_signal_handlers, first) what
// giving it back must undo. The screen is neither cleared nor switched to the
// alternate screen. Keys typed while waiting for the position report are
// kept for the keyboard.
TerminalStart terminal_start();

// Brings the terminal up to date with the grid: only cells that differ from
// what the terminal shows are sent, in one write. Also places, shapes and
// colours the cursor (cursor_colour: a PC colour 0-15, -1 the terminal's own)
// and sends pending beeps. A terminal smaller than the grid shows a notice
// of the size needed instead. After a resize it draws everything again;
// after a continue from a stop it first takes the terminal again, once the
// process is in the foreground. Callers present before every keyboard wait,
// and again when a wait ends without a key.
void terminal_present(const DisplayGrid& grid, int cursor_row, int cursor_column, CursorStyle style,
                      int cursor_colour = -1);

// The screen was cleared: the next present also blanks whatever a larger
// terminal shows beside and below the grid, in its default colours.
void terminal_screen_cleared();

// One beep; each sounds at the next terminal_present.
void terminal_beep();

// Gives the terminal back: content kept, cursor shown at (row, column) with
// the style found at start, settings restored exactly as found. Safe to call
// more than once.
void terminal_restore(int cursor_row, int cursor_column);

}  // namespace kestrin::platform
