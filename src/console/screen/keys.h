// SPDX-License-Identifier: MIT
// The keyboard as PC keys.
#pragma once

#include <cstdint>
#include <optional>

namespace kestrin {

struct KeyPress {
  std::uint8_t code;       // character code, or the scan code of an extended key
  std::uint8_t edit_code;  // 0 for an ordinary key; the EditCommand of an extended key
  friend bool operator==(KeyPress, KeyPress) = default;
};

std::optional<KeyPress> read_key(bool wait);
// Whether a key is ready; a key seen here is delivered by the next read_key.
bool key_waiting();
// The key for what a PC keyboard reports: a character code and a scan code.
KeyPress key_from_pc(std::uint8_t character, std::uint8_t scan);
// Blocks, without using the CPU, until a key is ready (it stays unread);
// returns at once with redirected input or a keyboard that has gone.
void wait_for_key();
void discard_keys();
// At start: no key is held from before.
void forget_held_key();

}  // namespace kestrin
