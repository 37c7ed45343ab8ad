// The display: raw mode, the start-up cursor position, presenting the grid,
// and giving the terminal back on every way out, signals included.
#include "platform/terminal.h"

#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/keyboard.h"
#include "platform/standard_streams.h"
#include "platform/terminal_render.h"

namespace kestrin::platform {

namespace {

// ---------------------------------------------------------------------------
// What a signal handler needs to give the terminal back: static storage,
// touched there only with write and tcsetattr.

struct SavedTerminal {
  int fd = -1;
  termios original;
  volatile sig_atomic_t raw = 0;         // raw mode is on and not yet given back
  volatile sig_atomic_t cursor_row = 1;  // where the cursor goes when given back
  volatile sig_atomic_t cursor_column = 1;
  volatile sig_atomic_t shape_changed = 0;  // a cursor shape was set: reset it
};
SavedTerminal saved;
volatile sig_atomic_t resized = 0;

char* append_text(char* out, const char* text) {
  while (*text != '\0') *out++ = *text++;
  return out;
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

// Async-signal-safe. Colours reset (the content stays), autowrap back on, the
// shape the terminal had by default, the cursor shown where it belongs, the
// settings exactly as found.
void give_back(int optional_actions) {
  if (saved.raw == 0) return;
  saved.raw = 0;
  char sequence[64];
  char* end = append_text(sequence, "\x1b[0m\x1b[?7h");
  if (saved.shape_changed != 0) end = append_text(end, "\x1b[0 q");
  end = append_text(end, "\x1b[");
  end = append_decimal(end, saved.cursor_row);
  end = append_text(end, ";");
  end = append_decimal(end, saved.cursor_column);
  end = append_text(end, "H\x1b[?25h");
  const char* p = sequence;
  while (p < end) {
    ssize_t wrote = write(saved.fd, p, static_cast<std::size_t>(end - p));
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) break;
    p += wrote;
  }
  while (tcsetattr(saved.fd, optional_actions, &saved.original) < 0 && errno == EINTR) {
  }
}

// Restores, then dies by the same signal: the handler was reset to the
// default on entry (SA_RESETHAND), and the re-raised signal is delivered as
// soon as the handler returns.
void on_fatal_signal(int signal_number) {
  int saved_errno = errno;
  give_back(TCSANOW);
  raise(signal_number);
  errno = saved_errno;
}

void on_resize(int) {
  resized = 1;
}

void give_back_at_exit() {
  give_back(TCSADRAIN);
}

constexpr int kFatalSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGSEGV,
                                 SIGBUS,  SIGFPE, SIGILL, SIGABRT};

void install_handlers() {
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  sigemptyset(&action.sa_mask);
  action.sa_handler = on_fatal_signal;
  action.sa_flags = static_cast<int>(SA_RESETHAND);  // a flag bit; glibc spells it unsigned
  for (int s : kFatalSignals) sigaction(s, &action, nullptr);

  action.sa_handler = on_resize;
  action.sa_flags = SA_RESTART;
  sigaction(SIGWINCH, &action, nullptr);
}

// ---------------------------------------------------------------------------
// The display state of the run

using Clock = std::chrono::steady_clock;
constexpr auto kPositionReportWait = std::chrono::milliseconds(150);

struct Display {
  bool started = false;
  TerminalStart start{};
  int fd = -1;
  ColourMode colours = ColourMode::ansi16;
  TerminalView view;
  int rows = kDisplayRows;
  int columns = kDisplayColumns;
  bool beep = false;
  std::string buffer;
  bool presented = false;
  int cursor_row = 1, cursor_column = 1;  // as last presented
  CursorStyle style = CursorStyle::hidden;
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

void write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t wrote = write(fd, bytes.data(), bytes.size());
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return;  // a terminal that is gone: nothing more to show
    bytes.remove_prefix(static_cast<std::size_t>(wrote));
  }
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
    ssize_t got = read(read_fd, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    bytes.insert(bytes.end(), chunk, chunk + got);
    answered = take_position_report(bytes, row, column);
  }
  if (keyboard_is_terminal && !bytes.empty()) keyboard_feed(bytes);
  if (answered) {
    display.start.cursor_row = std::clamp(row, 1, kDisplayRows);
    display.start.cursor_column = std::clamp(column, 1, kDisplayColumns);
  }
}

// Column 81, the pending wrap, shows in column 80; a small terminal holds
// the cursor on its last row and column.
void set_restore_position(int row, int column) {
  saved.cursor_row = std::clamp(row, 1, std::min(display.rows, kDisplayRows));
  saved.cursor_column = std::clamp(column, 1, std::min(display.columns, kDisplayColumns));
}

bool is_truecolor(const char* colorterm) {
  if (colorterm == nullptr) return false;
  std::string_view value(colorterm);
  return value == "truecolor" || value == "24bit";
}

}  // namespace

TerminalStart terminal_start() {
  if (display.started) return display.start;
  display.started = true;

  // Failed writes (a closed pipe, a file over its size limit) are errors of
  // the write, not the end of the process.
  signal(SIGPIPE, SIG_IGN);
  signal(SIGXFSZ, SIG_IGN);

  TerminalStart& start = display.start;
  start.stdin_is_terminal = isatty(STDIN_FILENO) == 1;
  start.stdout_is_terminal = isatty(STDOUT_FILENO) == 1;
  start.cursor_row = 1;
  start.cursor_column = 1;
  display.fd = start.stdout_is_terminal  ? STDOUT_FILENO
               : start.stdin_is_terminal ? STDIN_FILENO
                                         : -1;
  start.has_display = false;
  if (display.fd < 0 || tcgetattr(display.fd, &saved.original) != 0) {
    display.fd = -1;
    return start;
  }
  start.has_display = true;
  saved.fd = display.fd;
  install_handlers();
  std::atexit(give_back_at_exit);
  termios raw = raw_settings(saved.original);
  saved.raw = 1;
  tcsetattr(display.fd, TCSANOW, &raw);
  display.colours =
      is_truecolor(std::getenv("COLORTERM")) ? ColourMode::truecolor : ColourMode::ansi16;
  read_size();
  ask_cursor_position(start.stdin_is_terminal ? STDIN_FILENO : display.fd, start.stdin_is_terminal);
  saved.cursor_row = start.cursor_row;
  saved.cursor_column = start.cursor_column;
  return start;
}

void terminal_present(const DisplayGrid& grid, int cursor_row, int cursor_column,
                      CursorStyle style) {
  if (display.fd < 0 || saved.raw == 0) {
    display.beep = false;
    return;
  }
  if (resized != 0) {
    resized = 0;
    read_size();
    display.view.cells_known = false;
  }
  display.presented = true;
  display.cursor_row = cursor_row;
  display.cursor_column = cursor_column;
  display.style = style;
  display.buffer.clear();
  render(display.view, grid, cursor_row, cursor_column, style, display.beep,
         {display.rows, display.columns, display.colours}, display.buffer);
  display.beep = false;
  if (display.view.shape_sent != CursorStyle::hidden) saved.shape_changed = 1;
  // Where the cursor goes if the terminal has to be given back in a hurry.
  set_restore_position(cursor_row, cursor_column);
  if (display.buffer.empty()) return;
  if (display.fd == STDOUT_FILENO) stdout_flush();  // keep bytes in the order written
  write_all(display.fd, display.buffer);
}

void terminal_refresh_if_resized() {
  if (resized == 0 || !display.presented || display.fd < 0 || saved.raw == 0) return;
  static DisplayGrid last;
  std::memcpy(last, display.view.cells, sizeof last);
  terminal_present(last, display.cursor_row, display.cursor_column, display.style);
}

void terminal_beep() {
  if (display.fd >= 0) display.beep = true;
}

void terminal_restore(int cursor_row, int cursor_column) {
  if (display.fd < 0 || saved.raw == 0) return;
  if (display.fd == STDOUT_FILENO) stdout_flush();
  set_restore_position(cursor_row, cursor_column);
  give_back(TCSADRAIN);
}

}  // namespace kestrin::platform
