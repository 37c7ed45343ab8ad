// SPDX-License-Identifier: MIT
// Signals that end the process: their set, their handlers, the temporary a
// handler removes, the stop from outside, and holding them off.
#include "platform/process/signals.h"

#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/process/terminal_give_back.h"

namespace kestrin::platform {

namespace {

// Linux's default-Term and default-Core signals below 32 (signal(7)).
constexpr int kTerminating[] = {
    SIGHUP,    SIGINT,  SIGQUIT, SIGILL,  SIGTRAP, SIGABRT,   SIGBUS,  SIGFPE, SIGUSR1,
    SIGSEGV,   SIGUSR2, SIGALRM, SIGTERM, SIGXCPU, SIGVTALRM, SIGPROF, SIGIO,  SIGSYS,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
};

// Written before `noted` is set and read only when it is, so a handler never
// sees a half-copied name.
char noted_name[4096];
int noted_directory = -1;
volatile sig_atomic_t noted = 0;

char farewell[8192];
volatile sig_atomic_t farewell_length = 0;

void write_farewell() {
  std::size_t length = static_cast<std::size_t>(farewell_length);
  for (std::size_t done = 0; done < length;) {
    ssize_t n = write(STDERR_FILENO, farewell + done, length - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

// The temporary first: removing it cannot block, while a terminal that
// nobody reads can. Then the process dies by the signal it got: the handler
// was reset to the default on entry (SA_RESETHAND), and unblocking delivers
// the raised signal at once.
void on_terminating_signal(int signal_number) {
  signals_remove_noted_temporary();
  give_back_terminal(TCSANOW);
  write_farewell();
  raise(signal_number);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal_number);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
}

void install_stop_handler();

void set_stop_action(void (*handler)(int)) {
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = handler;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  // Held from the handler's first instruction: a continue that came after
  // the stop was taken, before the handler ran, is then still to be seen.
  sigaddset(&action.sa_mask, SIGCONT);
  sigaction(SIGTSTP, &action, nullptr);
}

// The terminal back to the shell, then the stop itself (the default action).
// A continue may come at any moment of this and must leave the program
// running, though raising the stop discards a continue that is pending.
// Continues are held in here, so one that comes while the terminal is given
// back, or in a short wait after it, is taken here and cancels the stop: a
// supervisor's continue sent right behind the stop is never lost. (One that
// came between the end of the wait and the stop would be; the system's own
// stop has such a moment too.) From the stop on, a continue discards the
// waiting stop or ends it. A process group without a parent shell in the
// session (orphaned) is not stopped at all. Either way the continue is
// noted, so the display takes the terminal again.
void on_stop(int) {
  int saved_errno = errno;
  give_back_terminal(TCSANOW);
  set_stop_action(SIG_DFL);
  sigset_t continues;
  sigemptyset(&continues);
  sigaddset(&continues, SIGCONT);
  timespec wait{0, 1000000};  // 1 ms
  int taken;
  do {
    taken = sigtimedwait(&continues, nullptr, &wait);
  } while (taken < 0 && errno == EINTR);
  // kill, not raise: raise holds every signal around its own call.
  if (taken != SIGCONT && kill(getpid(), SIGTSTP) == 0) {
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);  // stopped here until continued
    sigprocmask(SIG_BLOCK, &only, nullptr);
  }
  install_stop_handler();
  raise(SIGCONT);  // held until the handler returns; the display takes it then
  errno = saved_errno;
}

void install_stop_handler() {
  set_stop_action(on_stop);
}

}  // namespace

void install_signal_handlers() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  // Failed writes (a closed pipe, a file over its size limit) are errors of
  // the write, not the end of the process.
  signal(SIGPIPE, SIG_IGN);
  signal(SIGXFSZ, SIG_IGN);
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = on_terminating_signal;
  action.sa_flags = static_cast<int>(SA_RESETHAND);  // a flag bit; glibc spells it unsigned
  // One way out at a time: a second signal waits until the first has ended
  // the process.
  action.sa_mask = terminating_signals();
  sigset_t set = terminating_signals();
  for (int s = 1; s < NSIG; ++s)
    if (sigismember(&set, s) == 1) sigaction(s, &action, nullptr);
  install_stop_handler();
}

sigset_t terminating_signals() {
  sigset_t set;
  sigemptyset(&set);
  for (int s : kTerminating) sigaddset(&set, s);
  for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) sigaddset(&set, s);
  return set;
}

void signals_note_temporary(int directory, const char* name) {
  noted = 0;
  if (name == nullptr) return;
  std::size_t length = std::strlen(name);
  if (length >= sizeof noted_name) return;
  std::memcpy(noted_name, name, length + 1);
  noted_directory = directory;
  std::atomic_signal_fence(std::memory_order_release);  // the name before the flag
  noted = 1;
}

void signals_note_farewell(const char* line) {
  farewell_length = 0;
  if (line == nullptr) return;
  std::size_t length = std::strlen(line);
  // Too long: its last lines that fit.
  while (length >= sizeof farewell) {
    const char* next = std::strchr(line, '\n');
    if (next == nullptr) return;
    length -= static_cast<std::size_t>(next + 1 - line);
    line = next + 1;
  }
  std::memcpy(farewell, line, length + 1);
  std::atomic_signal_fence(std::memory_order_release);
  farewell_length = static_cast<sig_atomic_t>(length);
}

void raise_test_signal_at_temporary() {
  static const char* number = std::getenv("KESTRIN_TEST_SIGNAL_AT_TEMPORARY");
  if (number != nullptr) raise(std::atoi(number));
}

void signals_remove_noted_temporary() {
  if (noted == 0) return;
  noted = 0;
  unlinkat(noted_directory, noted_name, 0);
}

TerminatingSignalsHeld::TerminatingSignalsHeld() {
  sigset_t set = terminating_signals();
  sigprocmask(SIG_BLOCK, &set, &previous_);
}

TerminatingSignalsHeld::~TerminatingSignalsHeld() {
  sigprocmask(SIG_SETMASK, &previous_, nullptr);
}

}  // namespace kestrin::platform
