// SPDX-License-Identifier: MIT
// Terminal bytes in and keys out, as the keyboard tests write and show them.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/keyboard/key_decoder.h"

namespace kestrin::testing {

inline std::span<const std::uint8_t> as_bytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// "{character,scan}" a key, in order.
inline std::string show(const std::vector<platform::PcKey>& keys) {
  std::string text;
  for (platform::PcKey k : keys)
    text += '{' + std::to_string(k.character) + ',' + std::to_string(k.scan) + '}';
  return text;
}

// The same, with ",unmappable" for a character without a code page 437 form.
inline std::string show(const std::vector<platform::DecodedKey>& keys) {
  std::string text;
  for (const platform::DecodedKey& k : keys)
    text += '{' + std::to_string(k.key.character) + ',' + std::to_string(k.key.scan) +
            (k.unmappable ? ",unmappable" : "") + '}';
  return text;
}

}  // namespace kestrin::testing
