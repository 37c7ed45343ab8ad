// SPDX-License-Identifier: MIT
// What the run leaves behind to take up again, said on standard error once
// the console is given back: by every way out, the normal end, the stops and
// the terminating signals alike.
#pragma once

#include <string>

namespace kestrin {

// The note's lines (without the last line end); "" for none.
void set_stop_note(std::string lines);

// Writes the note, if any, on standard error.
void write_stop_note();

}  // namespace kestrin
