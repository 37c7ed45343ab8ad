// SPDX-License-Identifier: MIT
// What the display shows: the 80x25 grid of PC text cells and the cursor's style.
#pragma once

#include <cstdint>

namespace kestrin::platform {

constexpr int kDisplayRows = 25;
constexpr int kDisplayColumns = 80;

// One cell as the PC text screen holds it: a code page 437 character code and
// an attribute (bits 0-3 foreground, 4-6 background, 7 blink).
struct DisplayCell {
  std::uint8_t code;
  std::uint8_t attribute;
  friend bool operator==(DisplayCell, DisplayCell) = default;
};
using DisplayGrid = DisplayCell[kDisplayRows][kDisplayColumns];

enum class CursorStyle : std::uint8_t { hidden, underline, block };

}  // namespace kestrin::platform
