// SPDX-License-Identifier: MIT
// The text operations the screens need.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "console/errors/run_error.h"

namespace kestrin {

// Sets 32767 bytes as the longest text repeat_char and join_text will build. A defaulted site is
// evaluated where the call is written, so an error names the caller's line.
constexpr std::size_t kMaxTextLength = 32767;

std::string repeat_char(int count, int code, CallSite site = CallSite::current());
std::string to_upper(std::string text);
int compare_text(std::string_view a, std::string_view b);  // <0, 0, >0
void join_text(std::string& target, std::string_view a, std::string_view b,
               CallSite site = CallSite::current());
void assign_text(std::string& target, std::string_view value, CallSite site = CallSite::current());

}  // namespace kestrin
