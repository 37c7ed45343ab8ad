// SPDX-License-Identifier: MIT
#include "support/pty_terminal.h"

#include "support/process.h"
#include "support/temp_dir.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utmp.h>
#include <vterm.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "platform/charset/code_page_437.h"

// Runs a program on a pseudo-terminal and mirrors what it draws on a libvterm screen, so that a
// test can type, wait and inspect cells. The central path is pump(): bytes read from the master go
// to the output log and the emulator, and the emulator's replies go back through write(), which
// itself pumps while the pty is full. The waiting calls loop around pump() and share two flags,
// exited_ and eof_, kept apart because a program may be gone while its output is still unread. No
// thread reads in the background: the screen stands still between calls.
extern char** environ;

namespace kestrin::testing {

using Clock = std::chrono::steady_clock;

// ---------------------------------------------------------------------------
// VirtualTerminal

struct VirtualTerminalCallbacks {
  // Called from inside vterm_input_write, so the reply is only collected here; pump() sends it
  // once the emulator has finished with the input.
  static void output(const char* bytes, std::size_t length, void* user) {
    static_cast<VirtualTerminal*>(user)->replies_.append(bytes, length);
  }
  // Keeps the two cursor properties the tests ask about; the others are accepted and ignored.
  static int settermprop(VTermProp prop, VTermValue* value, void* user) {
    auto* self = static_cast<VirtualTerminal*>(user);
    if (prop == VTERM_PROP_CURSORVISIBLE) self->cursor_visible_ = value->boolean != 0;
    if (prop == VTERM_PROP_CURSORSHAPE) self->cursor_shape_ = value->number;
    return 1;
  }
  static int bell(void* user) {
    ++static_cast<VirtualTerminal*>(user)->bells_;
    return 1;
  }
  // Counts the line but keeps none of its cells, so text that scrolled off the top can no longer
  // be found through the screen.
  static int sb_pushline(int, const VTermScreenCell*, void* user) {
    ++static_cast<VirtualTerminal*>(user)->scrolled_lines_;
    return 1;
  }
};

namespace {

// The entries are positional and must follow the order of libvterm's struct. libvterm stores the
// pointer, not a copy, so the table has to outlive every terminal.
const VTermScreenCallbacks kScreenCallbacks = {
    nullptr,                                // damage
    nullptr,                                // moverect
    nullptr,                                // movecursor
    VirtualTerminalCallbacks::settermprop,  // settermprop
    VirtualTerminalCallbacks::bell,         // bell
    nullptr,                                // resize
    VirtualTerminalCallbacks::sb_pushline,  // sb_pushline
    nullptr,                                // sb_popline
};

// Searches upwards from 1, so a character listed twice would give its lowest code. An empty cell
// (0) and a space both give 32, which makes an untouched cell equal to one overwritten with a
// blank.
int code_of(char32_t c) {
  if (c == 0 || c == U' ') return 32;
  for (int code = 1; code < 256; ++code)
    if (platform::kCodePage437[code] == c) return code;
  return -1;
}

}  // namespace

// libvterm is given this object's address for its callbacks, so the object must stay where it is.
// The callbacks are set before the reset, which a screen needs before its first use and which may
// already report cursor properties.
VirtualTerminal::VirtualTerminal(int rows, int columns, bool utf8)
    : rows_(rows), columns_(columns) {
  vt_ = vterm_new(rows, columns);
  vterm_set_utf8(vt_, utf8 ? 1 : 0);
  vterm_output_set_callback(vt_, VirtualTerminalCallbacks::output, this);
  screen_ = vterm_obtain_screen(vt_);
  vterm_screen_set_callbacks(screen_, &kScreenCallbacks, this);
  vterm_screen_reset(screen_, 1);
}

// The screen belongs to the VTerm and goes with it, so screen_ is not freed separately.
VirtualTerminal::~VirtualTerminal() {
  vterm_free(vt_);
}

void VirtualTerminal::input(std::string_view bytes) {
  vterm_input_write(vt_, bytes.data(), bytes.size());
  vterm_screen_flush_damage(screen_);
}

// The swap leaves replies_ empty, so each answer is handed out once and the program never gets it
// twice.
std::string VirtualTerminal::take_replies() {
  std::string replies;
  replies.swap(replies_);
  return replies;
}

void VirtualTerminal::resize(int rows, int columns) {
  rows_ = rows;
  columns_ = columns;
  vterm_set_size(vt_, rows, columns);
  vterm_screen_flush_damage(screen_);
}

ScreenCell VirtualTerminal::cell(int row, int column) const {
  VTermScreenCell raw;
  // Zeroed first, so that a position for which libvterm fills in nothing reads as a blank cell.
  std::memset(&raw, 0, sizeof raw);
  vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &raw);
  ScreenCell cell;
  char32_t first = raw.chars[0];
  if (first == 0) {
    cell.text.push_back(' ');
  } else {
    for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && raw.chars[i] != 0; ++i)
      platform::append_utf8(cell.text, raw.chars[i]);
  }
  // Only a lone character can have a code: an "e" with a combining accent keeps both characters in
  // text but gets -1.
  cell.code = raw.chars[1] == 0 ? code_of(first) : -1;
  auto colour = [&](VTermColor c) {
    CellColour out{};
    // Default and index are read before the conversion below, which rewrites the colour in place
    // as RGB. A default colour reports index -1 even if libvterm also marks it as indexed.
    out.is_default = VTERM_COLOR_IS_DEFAULT_FG(&c) || VTERM_COLOR_IS_DEFAULT_BG(&c);
    out.index = VTERM_COLOR_IS_INDEXED(&c) && !out.is_default ? c.indexed.idx : -1;
    vterm_screen_convert_color_to_rgb(screen_, &c);
    out.red = c.rgb.red;
    out.green = c.rgb.green;
    out.blue = c.rgb.blue;
    return out;
  };
  cell.foreground = colour(raw.fg);
  cell.background = colour(raw.bg);
  cell.blink = raw.attrs.blink != 0;
  return cell;
}

// Written and untouched blanks at the end are both cut. A search by contains() for "OK " therefore
// fails when nothing but blanks follows the OK in its row.
std::string VirtualTerminal::row_text(int row) const {
  std::string text;
  for (int column = 1; column <= columns_; ++column) text += cell(row, column).text;
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

std::vector<int> VirtualTerminal::row_codes(int row) const {
  std::vector<int> codes;
  for (int column = 1; column <= columns_; ++column) codes.push_back(cell(row, column).code);
  return codes;
}

bool VirtualTerminal::contains(std::string_view utf8) const {
  for (int row = 1; row <= rows_; ++row)
    if (row_text(row).find(utf8) != std::string::npos) return true;
  return false;
}

int VirtualTerminal::cursor_row() const {
  VTermPos pos;
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return pos.row + 1;
}

int VirtualTerminal::cursor_column() const {
  VTermPos pos;
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return pos.col + 1;
}

// ---------------------------------------------------------------------------
// PtyTerminal

std::chrono::milliseconds time_limit(std::chrono::milliseconds base) {
  // Read once, at the first call; later changes to the variable have no effect. Text that is no
  // number gives 0 and, like any factor below 1, counts as 1. With a factor of 2.5 and a slowdown
  // of 3, a base of 2000 ms becomes 15000 ms.
  static const double scale = [] {
    const char* value = std::getenv("KESTRIN_TEST_TIME_SCALE");
    double factor = value != nullptr ? std::atof(value) : 1.0;
    return factor >= 1.0 ? factor : 1.0;
  }();
  return std::chrono::milliseconds(
             static_cast<long long>(static_cast<double>(base.count()) * scale)) *
         emulation_slowdown();
}

namespace {

// What describes the terminal and its charset comes from the test alone.
bool describes_terminal(const std::string& setting) {
  // The "=" keeps TERM= from matching TERMINFO=, while LC_ has none so that it covers the whole
  // family.
  for (const char* name : {"TERM=", "TMUX=", "STY=", "COLORTERM=", "LANG=", "LANGUAGE=", "LC_"})
    if (setting.starts_with(name)) return true;
  return false;
}

}  // namespace

PtyTerminal::PtyTerminal(const PtyOptions& options)
    : screen_(options.rows, options.columns, options.utf8) {
  if (options.argv.empty()) throw std::invalid_argument("PtyTerminal: no program");
  // Everything the child needs is prepared before the fork.
  std::vector<std::string> environment;
  if (!options.clear_environment)
    for (char** e = environ; *e != nullptr; ++e)
      if (!describes_terminal(*e)) environment.emplace_back(*e);
  std::vector<std::string> settings = {"TERM=xterm-256color", "LC_ALL=C.UTF-8",
                                       "XDG_STATE_HOME=" + test_state_home()};
  settings.insert(settings.end(), options.env.begin(), options.env.end());
  // Later settings win, so the test's own come after the defaults: "TERM=vt100" removes the
  // "TERM=xterm-256color" added before it. The name is compared with its "=", so that PATH does
  // not remove PATH_X.
  for (const std::string& setting : settings) {
    std::string name = setting.substr(0, setting.find('=') + 1);
    std::erase_if(environment, [&](const std::string& e) { return e.starts_with(name); });
    environment.push_back(setting);
  }
  const std::vector<std::string> command = launch_command(options.argv);
  // These arrays only point into command and environment, which must stay unchanged until the
  // execve.
  std::vector<char*> argv, envp;
  for (const std::string& a : command) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  for (const std::string& e : environment) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);

  winsize size{};
  size.ws_row = static_cast<unsigned short>(options.rows);
  size.ws_col = static_cast<unsigned short>(options.columns);
  // The settings are read before the child exists: a program that starts
  // quickly would otherwise have changed them already.
  int slave = -1;
  if (openpty(&master_, &slave, nullptr, nullptr, &size) != 0) {
    std::string message = "openpty: ";
    message.append(std::strerror(errno));
    throw std::runtime_error(message);
  }
  tcgetattr(slave, &initial_settings_);
  char slave_name[256] = "";
  if (!options.controlling_terminal && ttyname_r(slave, slave_name, sizeof slave_name) != 0)
    throw std::runtime_error("ttyname_r failed");
  pid_ = fork();
  if (pid_ < 0) {
    std::string message = "fork: ";
    message.append(std::strerror(errno));
    throw std::runtime_error(message);
  }
  if (pid_ == 0) {
    // The child leaves by _exit alone, so it neither runs the test's exit handlers nor flushes its
    // copied buffers. Status 125 means the terminal could not be set up, 126 the directory was not
    // entered, 127 the program did not start.
    close(master_);
    if (options.controlling_terminal) {
      if (login_tty(slave) != 0) _exit(125);
    } else {
      close(slave);
      // The new session has no controlling terminal, and O_NOCTTY keeps its leader from acquiring
      // one by the open below.
      setsid();
      int terminal = open(slave_name, O_RDWR | O_NOCTTY);
      if (terminal < 0) _exit(125);
      for (int fd = 0; fd < 3; ++fd) dup2(terminal, fd);
      if (terminal > 2) close(terminal);
    }
    if (!options.directory.empty() && chdir(options.directory.c_str()) != 0) _exit(126);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  // A slave opened by name only after the fork: until then the parent's
  // keeps the master from reading the end of the terminal.
  if (options.controlling_terminal)
    close(slave);
  else
    slave_ = slave;
  // pump() relies on this to read until EAGAIN, and write() to notice a full pty instead of
  // blocking.
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
}

PtyTerminal::~PtyTerminal() {
  // Once reaped, the pid may belong to another process, so only an unreaped child is killed. The
  // waitpid then leaves no zombie.
  if (!exited_ && pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, &status_, 0);
  }
  if (master_ >= 0) close(master_);
  if (slave_ >= 0) close(slave_);
}

// Returns when all bytes are taken or on an error other than EINTR and EAGAIN; the rest is then
// dropped silently, as after hang_up().
void PtyTerminal::write(std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t wrote = ::write(master_, bytes.data(), bytes.size());
    if (wrote < 0 && (errno == EINTR || errno == EAGAIN)) {
      pump(std::chrono::milliseconds(1));  // the program may be blocked writing to us
      continue;
    }
    if (wrote <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(wrote));
  }
}

// The child can be waited for only once, so status and CPU time are stored together here. With
// WNOHANG a running child changes nothing.
void PtyTerminal::reap() {
  if (exited_ || pid_ <= 0) return;
  rusage usage{};
  if (wait4(pid_, &status_, WNOHANG, &usage) == pid_) {
    exited_ = true;
    cpu_seconds_ = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                   static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  }
}

// The timeout bounds the wait for the first output: after some has come, the first empty read ends
// the call. Once eof_ is set, a call naps at most 20 ms and may return early, so callers loop on
// their own deadline.
bool PtyTerminal::pump(std::chrono::milliseconds timeout) {
  bool got_any = false;
  auto deadline = Clock::now() + timeout;
  for (;;) {
    char buffer[4096];
    ssize_t got = eof_ ? -1 : ::read(master_, buffer, sizeof buffer);
    if (got > 0) {
      got_any = true;
      bytes_written_ += static_cast<std::size_t>(got);
      std::string_view bytes(buffer, static_cast<std::size_t>(got));
      output_.append(bytes);
      screen_.input(bytes);
      std::string replies = screen_.take_replies();
      if (!replies.empty()) write(replies);
      continue;  // drain what is there before looking at the clock
    }
    if (got == 0 || (got < 0 && errno != EAGAIN && errno != EINTR)) eof_ = true;  // EIO: all closed
    reap();
    // Rounded up, so that a remaining 0.4 ms still polls for 1 ms instead of ending the wait
    // early.
    auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (got_any || left <= 0 || (eof_ && exited_)) return got_any;
    int nap = static_cast<int>(left < 20 ? left : 20);  // wake to reap a quiet exit
    if (eof_) {  // nothing more to read: only the exit to wait for
      poll(nullptr, 0, nap);
      reap();
      return got_any;
    }
    pollfd poller{master_, POLLIN, 0};
    poll(&poller, 1, nap);
  }
}

bool PtyTerminal::wait_for_text(std::string_view utf8, std::chrono::milliseconds timeout) {
  if (!wait_until([&] { return screen_.contains(utf8); }, timeout)) return false;
  // The rest of the drawing that brought the text may still be on its way
  // (a loaded machine hands it over in pieces): read until the output rests.
  auto settle_deadline = Clock::now() + time_limit(std::chrono::milliseconds(2000));
  // A silence of 30 ms counts as rest. A program that never stops drawing is cut off at the settle
  // limit, and the result is still true because the text was seen.
  while (pump(std::chrono::milliseconds(30)) && Clock::now() < settle_deadline) {
  }
  return true;
}

bool PtyTerminal::wait_until(const std::function<bool()>& condition,
                             std::chrono::milliseconds timeout) {
  auto deadline = Clock::now() + time_limit(timeout);
  for (;;) {
    // Tested before the clock, so a condition that already holds succeeds even with a timeout of
    // 0.
    if (condition()) return true;
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0 || (exited_ && eof_)) return false;
    // Short slices: the condition may change without output (a file saved).
    pump(std::min(left, std::chrono::milliseconds(10)));
    if (exited_ && !eof_) pump(std::chrono::milliseconds(0));
  }
}

bool PtyTerminal::wait_for_exit(std::chrono::milliseconds timeout) {
  auto deadline = Clock::now() + time_limit(timeout);
  for (;;) {
    reap();
    if (exited_ && eof_) return true;
    // The end of the terminal may never be read while some process, or slave_ here, holds the
    // slave open; 10 ms without output then counts as the end.
    if (exited_) {
      // The output still in the pty is read until it runs dry.
      if (!pump(std::chrono::milliseconds(10))) return true;
      continue;
    }
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return false;
    pump(left);
  }
}

bool PtyTerminal::type_until_exit(std::string_view key, std::chrono::milliseconds timeout) {
  auto deadline = Clock::now() + time_limit(timeout);
  while (Clock::now() < deadline) {
    if (!exited_) write(key);
    // The 250 ms are scaled by time_limit() as well, so on a slow machine the key is repeated less
    // often.
    if (wait_for_exit(std::chrono::milliseconds(250)) && exited_) return true;
  }
  return false;
}

void PtyTerminal::resize(int rows, int columns) {
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  // The emulator follows without a pump in between, so output drawn in answer to SIGWINCH meets a
  // screen of the new size.
  ioctl(master_, TIOCSWINSZ, &size);
  screen_.resize(rows, columns);
}

// With eof_ set, pump() no longer reads the closed descriptor and only waits for the exit; the -1
// keeps the destructor from closing it again.
void PtyTerminal::hang_up() {
  if (master_ >= 0) close(master_);
  master_ = -1;
  eof_ = true;
}

int PtyTerminal::exit_code() const {
  return exited_ && WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
}

int PtyTerminal::exit_signal() const {
  return exited_ && WIFSIGNALED(status_) ? WTERMSIG(status_) : 0;
}

termios PtyTerminal::settings() const {
  // Zeroed, so a failed query, as after hang_up(), returns empty settings rather than stray
  // memory.
  termios now{};
  tcgetattr(master_, &now);
  return now;
}

// Compared field by field, since a memcmp of the whole struct would also compare padding.
bool same_settings(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0 &&
         cfgetispeed(&a) == cfgetispeed(&b) && cfgetospeed(&a) == cfgetospeed(&b);
}

std::vector<double> measure_echo_latency(PtyTerminal& terminal, std::string_view key,
                                         std::string_view echo, int samples) {
  std::vector<double> micros;
  terminal.pump();
  for (int i = 0; i < samples; ++i) {
    // Taken before the key is sent: earlier output cannot pass for the echo, and one that arrives
    // during write() still counts.
    std::size_t seen = terminal.output().size();
    auto start = Clock::now();
    terminal.write(key);
    bool echoed = false;
    while (!echoed && Clock::now() - start < std::chrono::seconds(2)) {
      terminal.pump(std::chrono::milliseconds(100));
      echoed = terminal.output().find(echo, seen) != std::string_view::npos;
    }
    // A missing echo ends the series, so the result can hold fewer than the requested samples. The
    // 2 s limit is not scaled.
    if (!echoed) break;
    micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
  }
  return micros;
}

}  // namespace kestrin::testing
