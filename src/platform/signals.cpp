// Signals that end the process: their set, the temporary a handler removes,
// and holding them off.
#include "platform/signals.h"

#include <unistd.h>

#include <cstring>

namespace kestrin::platform {

namespace {

// Linux's default-Term and default-Core signals below 32 (signal(7)).
constexpr int kTerminating[] = {
    SIGHUP,  SIGINT,  SIGQUIT, SIGILL,    SIGTRAP, SIGABRT, SIGBUS, SIGFPE, SIGUSR1, SIGSEGV,
    SIGUSR2, SIGALRM, SIGTERM, SIGXCPU, SIGVTALRM, SIGPROF, SIGIO,  SIGSYS,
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

}  // namespace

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
