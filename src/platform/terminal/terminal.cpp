// SPDX-License-Identifier: MIT
// The display: raw mode, the start-up cursor position, presenting the grid,
// taking the terminal again after a stop, and what giving it back must undo.
#include "platform/terminal/terminal.h"

#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/descriptor_write.h"
#include "platform/base/retry.h"
#include "platform/process/key_wait.h"
#include "platform/process/standard_streams.h"
#include "platform/process/terminal_give_back.h"
#include "platform/terminal/terminal_profile.h"
#include "platform/terminal/terminal_render.h"

namespace kestrin::platform {

namespace {

// ---------------------------------------------------------------------------
// The display state of the run

using Clock = std::chrono::steady_clock;
constexpr auto kPositionReportWait = std::chrono::milliseconds(150);

struct Display {
  bool started = false;
  TerminalStart start{};
  int fd = -1;
  bool held = false;  // taken at start and not given back for good: a stop takes it again
  TerminalProfile profile;
  TerminalView view;
  int rows = kDisplayRows;
  int columns = kDisplayColumns;
  int beeps = 0;
  std::string buffer;
  // What giving the terminal back must undo, and where the cursor goes.
  bool shape_changed = false;
  bool colour_changed = false;
  int give_back_row = 1, give_back_column = 1;
  std::string give_back;
};
Display display;

void read_size() {
  winsize size{};
  if (ioctl(display.fd, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    display.rows = size.ws_row;
    display.columns = size.ws_col;
  } else {
    display.rows = kDisplayRows;
    display.columns = kDisplayColumns;
  }
}

// A terminal that is gone takes nothing more: there is nothing to show then.
void write_all(int fd, std::string_view bytes) {
  write_fully(fd, bytes);
}

termios raw_settings(termios t) {
  t.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL |
                                      IXON | IXOFF | IXANY);
  t.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  t.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  t.c_cflag |= CS8;
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  return t;
}

// Finds "ESC [ row ; column R" in bytes; on success removes it from them.
bool take_position_report(std::vector<std::uint8_t>& bytes, int& row, int& column) {
  for (std::size_t start = 0; start + 1 < bytes.size(); ++start) {
    if (bytes[start] != 0x1b || bytes[start + 1] != '[') continue;
    std::size_t i = start + 2;
    int numbers[2] = {0, 0};
    int which = 0;
    bool digits = false;
    for (; i < bytes.size(); ++i) {
      std::uint8_t c = bytes[i];
      if (c >= '0' && c <= '9') {
        if (numbers[which] < 100000) numbers[which] = numbers[which] * 10 + (c - '0');
        digits = true;
      } else if (c == ';' && which == 0 && digits) {
        which = 1;
        digits = false;
      } else {
        break;
      }
    }
    if (i < bytes.size() && bytes[i] == 'R' && which == 1 && digits) {
      row = numbers[0];
      column = numbers[1];
      bytes.erase(bytes.begin() + static_cast<long>(start),
                  bytes.begin() + static_cast<long>(i + 1));
      return true;
    }
  }
  return false;
}

// Asks the terminal where its cursor is. Whatever else arrives meanwhile was
// typed and goes to the keyboard (when the terminal is the keyboard).
void ask_cursor_position(int read_fd, bool keyboard_is_terminal) {
  write_all(display.fd, "\x1b[6n");
  std::vector<std::uint8_t> bytes;
  int row = 1, column = 1;
  bool answered = false;
  auto deadline = Clock::now() + kPositionReportWait;
  while (!answered) {
    auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) break;
    pollfd poller{read_fd, POLLIN, 0};
    int ready = poll(&poller, 1, static_cast<int>(left));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0 || (poller.revents & POLLIN) == 0) break;
    std::uint8_t chunk[256];
    ssize_t got = retry_read(read_fd, chunk, sizeof chunk);
    if (got <= 0) break;
    bytes.insert(bytes.end(), chunk, chunk + got);
    answered = take_position_report(bytes, row, column);
  }
  if (keyboard_is_terminal && !bytes.empty()) keep_read_ahead(bytes);
  if (answered) {
    display.start.cursor_row = std::clamp(row, 1, kDisplayRows);
    display.start.cursor_column = std::clamp(column, 1, kDisplayColumns);
  }
}

char* append_decimal(char* out, int n) {
  char digits[12];
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n > 0 && count < 11);
  while (count > 0) *out++ = digits[--count];
  return out;
}

// The bytes a way out sends: colours reset (the content stays), autowrap
// back on, the line-drawing set off, the shape and the cursor colour the
// terminal had by default, the keypad in its numeric mode, the cursor shown
// where it belongs. Column 81, the pending wrap, shows in column 80; a small
// terminal holds the cursor on its last row and column.
void note_give_back(int row, int column) {
  const TerminalCapabilities& terminal = display.profile.capabilities;
  row = std::clamp(row, 1, std::min(display.rows, kDisplayRows));
  column = std::clamp(column, 1, std::min(display.columns, kDisplayColumns));
  bool shape_changed = display.view.shape_sent != CursorStyle::hidden || display.shape_changed;
  bool colour_changed = display.view.cursor_colour_sent >= 0 || display.colour_changed;
  if (!display.give_back.empty() && row == display.give_back_row &&
      column == display.give_back_column && shape_changed == display.shape_changed &&
      colour_changed == display.colour_changed)
    return;
  display.give_back_row = row;
  display.give_back_column = column;
  display.shape_changed = shape_changed;
  display.colour_changed = colour_changed;
  std::string& bytes = display.give_back;
  bytes = "\x1b[0m\x1b[?7h";
  if (display.profile.charset.glyphs.line_drawing.any())
    bytes += display.profile.charset.glyphs.line_drawing_off;
  if (shape_changed) bytes += terminal.cursor_shape_reset;
  if (colour_changed) bytes += terminal.cursor_colour_reset;
  bytes += terminal.keypad_off;
  char position[32] = "\x1b[";
  char* end = append_decimal(position + 2, row);
  *end++ = ';';
  end = append_decimal(end, column);
  bytes.append(position, end);
  bytes += "H\x1b[?25h";
  note_give_back_bytes(bytes);
}

// A terminal that is not the controlling one has no foreground to wait for.
bool in_foreground() {
  pid_t foreground = tcgetpgrp(display.fd);
  return foreground < 0 || foreground == getpgrp();
}

// Raw mode on the settings the terminal has now (after a stop, those the
// shell left), which giving it back restores.
void take_terminal() {
  termios found;
  if (tcgetattr(display.fd, &found) != 0) return;
  note_terminal_taken(display.fd, found);
  termios raw = raw_settings(found);
  tcsetattr(display.fd, TCSANOW, &raw);
  // The keypad's application mode: keypad Enter then sends its own sequence
  // instead of the Ctrl-J that tmux and screen send in numeric mode.
  write_all(display.fd, display.profile.capabilities.keypad_on);
}

// After a stop: the terminal again, but only in the foreground. Continued
// in the background (bg), the process stops itself with SIGTTOU, as a
// tcsetattr there would, but with the terminal untouched: the fg that brings
// it to the foreground continues it again (without a stop, fg would send no
// SIGCONT). Everything is drawn anew: the shell has written over it.
void take_terminal_again() {
  if (!display.held) return;
  if (!terminal_taken()) {
    if (!in_foreground()) raise(SIGTTOU);
    if (!in_foreground()) return;  // an orphaned process group is not stopped
    take_terminal();
  }
  read_size();
  display.view = TerminalView{};
}

void give_back_at_exit() {
  give_back_terminal(TCSADRAIN);
}

}  // namespace

TerminalStart terminal_start() {
  if (display.started) return display.start;
  display.started = true;

  TerminalStart& start = display.start;
  start.stdin_is_terminal = isatty(STDIN_FILENO) == 1;
  start.stdout_is_terminal = isatty(STDOUT_FILENO) == 1;
  start.cursor_row = 1;
  start.cursor_column = 1;
  display.fd = start.stdout_is_terminal  ? STDOUT_FILENO
               : start.stdin_is_terminal ? STDIN_FILENO
                                         : -1;
  start.has_display = false;
  termios found;
  if (display.fd < 0 || tcgetattr(display.fd, &found) != 0) {
    display.fd = -1;
    return start;
  }
  std::setlocale(LC_CTYPE, "");
  display.profile =
      terminal_profile(std::getenv("TERM"), std::getenv("TMUX"), std::getenv("COLORTERM"));
  start.profile = &display.profile;
  if (!display.profile.capabilities.cursor_addressing) {
    // Nothing to draw on: the terminal stays as it is, Ctrl-C included.
    display.fd = -1;
    start.line_mode = true;
    key_wait_start();
    key_wait_interrupt_as_break();
    return start;
  }
  start.has_display = true;
  key_wait_start();
  std::atexit(give_back_at_exit);
  read_size();
  note_give_back(1, 1);
  display.held = true;
  take_terminal();
  ask_cursor_position(start.stdin_is_terminal ? STDIN_FILENO : display.fd, start.stdin_is_terminal);
  note_give_back(start.cursor_row, start.cursor_column);
  return start;
}

void terminal_present(const DisplayGrid& grid, int cursor_row, int cursor_column, CursorStyle style,
                      int cursor_colour) {
  if (display.fd >= 0) {
    TerminalEvents events = take_terminal_events();
    if (events.continued) {
      take_terminal_again();
    } else if (events.resized) {
      read_size();
      display.view.cells_known = false;
    }
  }
  if (display.fd < 0 || !terminal_taken()) {
    display.beeps = 0;
    return;
  }
  display.buffer.clear();
  const TerminalProfile& profile = display.profile;
  render(display.view, grid, {cursor_row, cursor_column, style, cursor_colour}, display.beeps > 0,
         {display.rows, display.columns, profile.colours, &profile.charset.glyphs,
          &profile.capabilities},
         display.buffer);
  // Each refused key is heard: the bells beyond the first follow it.
  if (display.beeps > 1) display.buffer.append(static_cast<std::size_t>(display.beeps - 1), '\a');
  display.beeps = 0;
  // Where the cursor goes if the terminal has to be given back in a hurry.
  note_give_back(cursor_row, cursor_column);
  if (display.buffer.empty()) return;
  if (display.fd == STDOUT_FILENO) stdout_flush();  // keep bytes in the order written
  write_all(display.fd, display.buffer);
}

void terminal_screen_cleared() {
  if (display.fd >= 0) display.view.clear_outside = true;
}

void terminal_beep() {
  if (display.fd >= 0) ++display.beeps;
}

void terminal_restore(int cursor_row, int cursor_column) {
  display.held = false;
  if (display.fd < 0 || !terminal_taken()) return;
  if (display.fd == STDOUT_FILENO) stdout_flush();
  note_give_back(cursor_row, cursor_column);
  give_back_terminal(TCSADRAIN);
}

}  // namespace kestrin::platform
