// SPDX-License-Identifier: MIT
// The one screen state of the run.
#include "console/screen/text_screen.h"

namespace kestrin {

TextScreen text_screen{};

void fill_row(int row, std::uint8_t attribute) {
  for (Cell& cell : text_screen.grid[row - 1]) cell = {32, attribute};
}

bool in_window(int row) {
  return row >= kWindowTop && row <= kWindowBottom;
}

}  // namespace kestrin
