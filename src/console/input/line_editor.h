// SPDX-License-Identifier: MIT
// The line editor of line input.
#pragma once

#include <cstddef>
#include <string>

#include "console/errors/call_site.h"

namespace kestrin {

constexpr std::size_t kMaxLineLength = 255;

// The line editor alone; the accepted line. Ctrl-C and Ctrl-Break end the
// run (break_stop); the end of redirected input raises error 62.
std::string edit_line(CallSite site = CallSite::current());

// Whether the editor shows what is typed: not with both standard streams
// redirected, when the display cursor stays where it is.
bool echo_on();

}  // namespace kestrin
