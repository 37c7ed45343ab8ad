// SPDX-License-Identifier: MIT
// The text operations the screens need.
#include "console/screen/text_functions.h"

#include <algorithm>
#include <new>

#include "platform/base/ascii.h"

namespace kestrin {

// Builds, compares and stores text, reporting trouble as run errors that carry the caller's call
// site. repeat_char and join_text check the length of their result against kMaxTextLength before
// they allocate, and there and in assign_text a failed allocation becomes kOutOfStringSpace.
// assign_text makes no length check of its own.
std::string repeat_char(int count, int code, CallSite site) {
  if (count < 0 || static_cast<std::size_t>(count) > kMaxTextLength)
    raise_error(kIllegalFunctionCall, site);
  try {
    // Only the low eight bits of code count: 321 (0x141) gives the same character as 65 (0x41).
    return std::string(static_cast<std::size_t>(count), static_cast<char>(code & 0xFF));
  } catch (const std::bad_alloc&) {
    raise_error(kOutOfStringSpace, site);
  }
}

std::string to_upper(std::string text) {
  for (char& c : text) c = platform::ascii_upper(c);
  return text;
}

int compare_text(std::string_view a, std::string_view b) {
  std::size_t common = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < common; ++i) {
    // Compared as unsigned bytes, so codes from 128 up sort after ASCII even where char is signed.
    auto x = static_cast<unsigned char>(a[i]);
    auto y = static_cast<unsigned char>(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

void join_text(std::string& target, std::string_view a, std::string_view b, CallSite site) {
  if (a.size() + b.size() > kMaxTextLength) raise_error(kIllegalFunctionCall, site);
  try {
    // Built aside first: a or b may be the target itself.
    std::string joined;
    joined.reserve(a.size() + b.size());
    joined.append(a).append(b);
    target = std::move(joined);
  } catch (const std::bad_alloc&) {
    raise_error(kOutOfStringSpace, site);
  }
}

void assign_text(std::string& target, std::string_view value, CallSite site) {
  try {
    target.assign(value);
  } catch (const std::bad_alloc&) {
    raise_error(kOutOfStringSpace, site);
  }
}

}  // namespace kestrin
