// SPDX-License-Identifier: MIT
// The console taken over at start.
#pragma once

namespace kestrin {

// The run's very first step, before init_console and before any argument is
// looked at: a closed standard stream is opened on the null device, so that
// no file opened later can be taken for standard input, output or error.
void claim_standard_streams();

// Start-up, before the program's first statement.
void init_console();

// Start-up of a run that enters tubes without the screens (--batch): the
// signal handling of init_console (a save's temporary removed on every way
// out, failed writes errors of the write), both streams as a redirected run
// has them, and no screen set up.
void init_without_screen();

}  // namespace kestrin
