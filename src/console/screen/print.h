// SPDX-License-Identifier: MIT
// The program's output: on the display, or on a redirected standard output
// as a stream of bytes with CR LF line ends.
#pragma once

#include <cstdint>
#include <string_view>

#include "console/errors/call_site.h"

namespace kestrin {

void put_char(std::uint8_t code);
void new_line();
void print_line(std::string_view text, CallSite site = CallSite::current());

}  // namespace kestrin
