// SPDX-License-Identifier: MIT
// The menu's look at the keyboard.
#pragma once

#include <string>

namespace kestrin {

// The key typed, as a text of 1 character (an ordinary key) or 2 (0, then
// the scan code of an extended key); empty when none is waiting. The end of
// redirected input, or a keyboard that has gone, ends the run.
std::string poll_key();

}  // namespace kestrin
