// SPDX-License-Identifier: MIT
// The line editor's commands, by the numbers a key's edit code carries: an
// extended key is the command of its edit code, most control characters the
// command of their own code (Esc is erase_line, a 0 byte of redirected input
// null_key).
#pragma once

#include <cstdint>

namespace kestrin {

enum class EditCommand : std::uint8_t {
  none = 0,  // an ordinary key
  word_left = 2,
  break_key = 3,
  erase_to_end = 5,
  word_right = 6,
  bell = 7,
  delete_left = 8,
  tab = 9,
  line_feed = 10,
  home = 11,
  clear_screen = 12,  // Ctrl+Home, Ctrl-L
  accept = 13,
  end = 14,
  null_key = 16,  // a 0 byte of redirected input
  toggle_insert = 18,
  toggle_key_line = 20,
  erase_line = 21,
  ctrl_page_down = 26,
  right = 28,
  left = 29,
  up = 30,
  down = 31,
  f1 = 32,  // F1-F10: 32-41
  f10 = 41,
  f11 = 42,
  f12 = 43,
  delete_here = 127,
  unassigned = 128,  // every other extended key
};

constexpr std::uint8_t edit_code(EditCommand command) {
  return static_cast<std::uint8_t>(command);
}

}  // namespace kestrin
