// SPDX-License-Identifier: MIT
// A program run in a pseudo-terminal whose screen is a libvterm instance, so
// that tests can type keys and read back what a real terminal would show.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

struct VTerm;
struct VTermScreen;

namespace kestrin::testing {

struct CellColour {
  std::uint8_t red, green, blue;
  int index;  // palette index 0-255 when the program chose one, -1 for RGB or default
  bool is_default;
};

struct ScreenCell {
  std::string text;  // UTF-8; " " for an empty cell
  int code;          // the code page 437 code of the glyph, -1 when it has none
  CellColour foreground, background;
  bool blink;
};

// A terminal emulator screen without a program: bytes in, cells out.
class VirtualTerminal {
 public:
  // utf8 false: a terminal of an 8-bit charset (bytes 160-255 are Latin-1).
  VirtualTerminal(int rows, int columns, bool utf8 = true);
  ~VirtualTerminal();
  VirtualTerminal(const VirtualTerminal&) = delete;
  VirtualTerminal& operator=(const VirtualTerminal&) = delete;

  // Bytes the program wrote to the terminal.
  void input(std::string_view bytes);
  // What the terminal answered meanwhile (cursor position reports ...).
  std::string take_replies();
  void resize(int rows, int columns);

  int rows() const { return rows_; }
  int columns() const { return columns_; }
  ScreenCell cell(int row, int column) const;  // 1-based
  std::string row_text(int row) const;         // UTF-8, trailing blanks removed
  std::vector<int> row_codes(int row) const;   // code page 437 codes, one per column
  bool contains(std::string_view utf8) const;  // on any one row
  int cursor_row() const;                      // 1-based
  int cursor_column() const;
  bool cursor_visible() const { return cursor_visible_; }
  int cursor_shape() const { return cursor_shape_; }  // 1 block, 2 underline, 3 bar
  int bells() const { return bells_; }
  int scrolled_lines() const { return scrolled_lines_; }  // lines pushed off the top

 private:
  VTerm* vt_;
  VTermScreen* screen_;
  int rows_, columns_;
  bool cursor_visible_ = true;
  int cursor_shape_ = 1;
  int bells_ = 0;
  int scrolled_lines_ = 0;
  std::string replies_;
  friend struct VirtualTerminalCallbacks;
};

// A limit for waiting on a program, scaled by KESTRIN_TEST_TIME_SCALE (a
// number, 1 when unset) for slow machines: sanitizers, emulators. Waits end
// as soon as what they wait for is there; only a fault runs into the limit.
std::chrono::milliseconds time_limit(std::chrono::milliseconds base);

struct PtyOptions {
  std::vector<std::string> argv;  // argv[0] is the path of the program
  // "NAME=value", added to (or replacing in) the inherited environment. The
  // terminal is described afresh whatever the environment running the tests
  // says: TERM=xterm-256color and LC_ALL=C.UTF-8 unless set here, and no
  // TMUX, STY, COLORTERM, LANG or LC_* inherited.
  std::vector<std::string> env;
  bool clear_environment = false;
  std::string directory;  // empty: the current one
  int rows = 25;
  int columns = 80;
  bool utf8 = true;  // the terminal's charset: UTF-8, or else Latin-1
  // false: the program runs in a session of its own and opens the pty with
  // O_NOCTTY, so the pty is its standard streams but not its controlling
  // terminal (a closed master then sends it no SIGHUP).
  bool controlling_terminal = true;
};

// The program, started with forkpty. The destructor kills it if it still runs.
class PtyTerminal {
 public:
  explicit PtyTerminal(const PtyOptions& options);
  ~PtyTerminal();
  PtyTerminal(const PtyTerminal&) = delete;
  PtyTerminal& operator=(const PtyTerminal&) = delete;

  // Types bytes at the keyboard.
  void write(std::string_view bytes);
  // Reads what the program wrote during up to timeout (at least once, without
  // waiting), feeds it to the screen and answers its queries. True when
  // output came.
  bool pump(std::chrono::milliseconds timeout = std::chrono::milliseconds(0));
  // Pumps until the condition holds (true), or the program has exited and
  // said all, or the time (scaled by time_limit) is up (false).
  bool wait_until(const std::function<bool()>& condition,
                  std::chrono::milliseconds timeout = std::chrono::milliseconds(10000));
  // Pumps until the text shows on the screen, then until the output rests,
  // so that the rest of the drawing that brought it is there too.
  bool wait_for_text(std::string_view utf8,
                     std::chrono::milliseconds timeout = std::chrono::milliseconds(10000));
  // Pumps until the program has exited and its output is read (true) or the
  // time (scaled) is up (false).
  bool wait_for_exit(std::chrono::milliseconds timeout = std::chrono::milliseconds(10000));
  // Types the key again and again, a little apart, until the program has
  // exited (true) or the time (scaled) is up: for a program that drops keys
  // typed before it waits for one (the error stop's pause).
  bool type_until_exit(std::string_view key,
                       std::chrono::milliseconds timeout = std::chrono::milliseconds(10000));
  // Changes the window size; the kernel sends SIGWINCH to the program.
  void resize(int rows, int columns);
  // Closes the master side: the terminal goes away under the program.
  void hang_up();

  const VirtualTerminal& screen() const { return screen_; }
  pid_t pid() const { return pid_; }
  bool exited() const { return exited_; }
  // The exit code, or -1 while running or when ended by a signal.
  int exit_code() const;
  // The signal that ended the program, or 0.
  int exit_signal() const;
  // The CPU time (user and system) the program used, once it has exited.
  double cpu_seconds() const { return cpu_seconds_; }
  // The terminal's settings before the program ran and now.
  const termios& initial_settings() const { return initial_settings_; }
  termios settings() const;
  std::size_t bytes_written() const { return bytes_written_; }
  std::string_view output() const { return output_; }  // everything the program wrote

 private:
  void reap();
  int master_ = -1;
  int slave_ = -1;  // kept open when the program opens the slave itself
  pid_t pid_ = -1;
  bool exited_ = false;
  bool eof_ = false;
  int status_ = 0;
  double cpu_seconds_ = 0;
  termios initial_settings_{};
  std::size_t bytes_written_ = 0;
  std::string output_;
  VirtualTerminal screen_;
};

// Whether two terminal settings are the same in every flag and control character.
bool same_settings(const termios& a, const termios& b);

// Key-to-echo latency: types the key and times until the echo shows among the
// program's output, once per sample; the times in microseconds. The program
// must already be waiting for keys.
std::vector<double> measure_echo_latency(PtyTerminal& terminal, std::string_view key,
                                         std::string_view echo, int samples);

}  // namespace kestrin::testing
