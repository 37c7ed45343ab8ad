// SPDX-License-Identifier: MIT
// Signals that end the process: their set, their handlers, the temporary a
// handler removes, the stop from outside, and holding them off.
#include "platform/process/signals.h"

#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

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
char noted_path[4096];
volatile sig_atomic_t noted = 0;

// The temporary first: removing it cannot block, while a terminal that
// nobody reads can. Then the process dies by the signal it got: the handler
// was reset to the default on entry (SA_RESETHAND), and unblocking delivers
// the raised signal at once.
void on_terminating_signal(int signal_number) {
  signals_remove_noted_temporary();
  give_back_terminal(TCSANOW);
  raise(signal_number);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal_number);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
}

void install_stop_handler();

// The terminal back to the shell, then the stop itself (the default action).
// A process group without a parent shell in the session (orphaned) is not
// stopped at all; the continue is then noted all the same, so the display
// takes the terminal again.
void on_stop(int) {
  int saved_errno = errno;
  give_back_terminal(TCSANOW);
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(SIGTSTP, &action, nullptr);
  raise(SIGTSTP);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);  // stopped here until continued
  sigprocmask(SIG_BLOCK, &only, nullptr);
  install_stop_handler();
  raise(SIGCONT);
  errno = saved_errno;
}

void install_stop_handler() {
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = on_stop;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  sigaction(SIGTSTP, &action, nullptr);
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

void signals_note_temporary(const char* path) {
  noted = 0;
  if (path == nullptr) return;
  std::size_t length = std::strlen(path);
  if (length >= sizeof noted_path) return;
  std::memcpy(noted_path, path, length + 1);
  std::atomic_signal_fence(std::memory_order_release);  // the name before the flag
  noted = 1;
}

void signals_remove_noted_temporary() {
  if (noted == 0) return;
  noted = 0;
  unlink(noted_path);
}

TerminatingSignalsHeld::TerminatingSignalsHeld() {
  sigset_t set = terminating_signals();
  sigprocmask(SIG_BLOCK, &set, &previous_);
}

TerminatingSignalsHeld::~TerminatingSignalsHeld() {
  sigprocmask(SIG_SETMASK, &previous_, nullptr);
}

}  // namespace kestrin::platform
