// SPDX-License-Identifier: MIT
// The line editor of line input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "console/errors/call_site.h"

namespace kestrin {

constexpr std::size_t kMaxLineLength = 255;

// Whether the editor puts a control code (below 32) into the line as a
// character, as it does Ctrl-A, Ctrl-D and the others no command claims;
// every other control code is a command (Tab among them, which types blanks).
bool typed_as_character(std::uint8_t control_code);

// The blanks Tab puts into the line with the cursor at `cursor`: up to the
// next multiple of 8, counted from the start of the line (1 to 8).
constexpr std::size_t tab_blanks(std::size_t cursor) {
  return 8 - cursor % 8;
}

// The line editor alone; the accepted line. Ctrl-C and Ctrl-Break end the
// run (break_stop); the end of redirected input raises error 62. The line
// starts holding `initial` as if just typed (cursor at its end, overwrite
// mode); empty as always without.
std::string edit_line(CallSite site = CallSite::current(), std::string_view initial = {});

// Whether the editor shows what is typed: not with both standard streams
// redirected, when the display cursor stays where it is.
bool echo_on();

}  // namespace kestrin
