// SPDX-License-Identifier: MIT
// A line of keys typed one after another, as an answers file holds them:
// what the line editor makes of them, each byte a key as redirected input
// gives it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kestrin {

struct TypedKeys {
  std::string line;
  // The first byte the editor takes as a command other than Tab (CR, LF,
  // NUL, Esc, Ctrl-B, ...): such a key does not type a line of answers.
  std::optional<std::uint8_t> command;
};

// From an empty line, the cursor always at its end: every character joins
// the line and Tab puts blanks to the next multiple of 8. The line is not
// cut at the editor's 255 characters: fitting it to its fields refuses it.
TypedKeys type_keys(std::string_view keys);

}  // namespace kestrin
