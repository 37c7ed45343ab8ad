// SPDX-License-Identifier: MIT
// A key as a PC keyboard reports it, and the terminal's own strings for keys.
//
// An ordinary key has a non-zero character; an extended key (cursor, editing
// and function keys, Alt combinations, any unknown escape sequence) has
// character 0 and a non-zero scan code; Ctrl-Break would be both 0 (no
// terminal sends it).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kestrin::platform {

struct PcKey {
  std::uint8_t character;
  std::uint8_t scan;
  friend bool operator==(PcKey, PcKey) = default;
};

// A key string of the terminal's own description and the PC key it is.
struct KeyString {
  std::string bytes;
  PcKey key;
};
using KeyStrings = std::vector<KeyString>;

}  // namespace kestrin::platform
