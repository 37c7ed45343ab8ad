// SPDX-License-Identifier: MIT
// ASCII case: the PC's names and words are upper-cased in ASCII only, so
// that no locale changes what a name becomes.
#pragma once

#include <string>
#include <string_view>

namespace kestrin::platform {

constexpr char ascii_upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

inline std::string ascii_upper(std::string_view text) {
  std::string result(text);
  for (char& c : result) c = ascii_upper(c);
  return result;
}

}  // namespace kestrin::platform
