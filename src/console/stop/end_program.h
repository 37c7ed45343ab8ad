// SPDX-License-Identifier: MIT
// The normal end of the run, and the console given back on every end.
#pragma once

namespace kestrin {

// Normal end: close every channel, give the console back, exit status 0.
[[noreturn]] void end_program();

// Gives the console back with its content unchanged (key line off, cursor
// shown at the grid cursor with the start-up shape).
void restore_console();

}  // namespace kestrin
