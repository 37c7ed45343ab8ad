// SPDX-License-Identifier: MIT
// Signals that end the process: what every such way out must undo (the
// terminal given back, a save's temporary file removed), the stop from
// outside, and holding them off while a file is rewritten in place.
#pragma once

#include <signal.h>

namespace kestrin::platform {

// The catchable signals whose default action ends the process: those of 1-31
// that terminate or dump core, except SIGPIPE and SIGXFSZ (ignored, so that a
// failed write is an error of the write), and SIGRTMIN..SIGRTMAX.
sigset_t terminating_signals();

// Installs, once per run and before the terminal is taken, the handlers for
// every way out by a signal: each terminating signal removes the noted
// temporary, gives the terminal back (when one is taken) and ends the process
// by the same signal; SIGTSTP gives the terminal back and stops (the display
// takes it again on the continue). SIGPIPE and SIGXFSZ are ignored.
void install_signal_handlers();

// The temporary file that a terminating signal must remove: its name in the
// open directory `directory` (a descriptor the caller keeps open while it is
// noted), so that a directory renamed meanwhile still loses it. The name is
// copied into static storage, where a handler can reach it; nullptr forgets
// it. Names longer than the storage are not noted (they cannot be made here).
void signals_note_temporary(int directory, const char* name);

// Lines a terminating signal writes on standard error once the terminal is
// given back (what the run leaves behind), copied as the temporary's name
// is (the last lines that fit); nullptr or "" for none.
void signals_note_farewell(const char* line);

// Test-only: raises the signal numbered in KESTRIN_TEST_SIGNAL_AT_TEMPORARY,
// if set, at the moment a temporary has just been made, so that a test
// lands a signal in that window every time.
void raise_test_signal_at_temporary();

// Async-signal-safe: unlinks the noted temporary, if any, and forgets it.
void signals_remove_noted_temporary();

// While one lives, the terminating signals wait; they are delivered when it
// ends (the signal mask as it was before).
class TerminatingSignalsHeld {
 public:
  TerminatingSignalsHeld();
  ~TerminatingSignalsHeld();
  TerminatingSignalsHeld(const TerminatingSignalsHeld&) = delete;
  TerminatingSignalsHeld& operator=(const TerminatingSignalsHeld&) = delete;

 private:
  sigset_t previous_;
};

}  // namespace kestrin::platform
