// SPDX-License-Identifier: MIT
// Lines set once before the screens open and said again on standard error,
// after the stop note, when the run ends by E, an error stop or the break
// key: what the user should still see after the screens are gone (the
// lines --edit found lost). The stop note is the kept answers' own.
#pragma once

#include <string>

namespace kestrin {

// Whole lines, each ended by "\n"; "" for none.
void set_end_note(std::string lines);

// Written by every end of the run, after the console is restored.
void write_end_note();

}  // namespace kestrin
