// SPDX-License-Identifier: MIT
// The key decoder: terminal bytes become PC keys.
// Nothing but the decoder knows what bytes a key sends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/charset/locale_charset.h"
#include "platform/keyboard/pc_key.h"

namespace kestrin::platform {

struct DecodedKey {
  PcKey key;
  bool unmappable;  // a UTF-8 character with no code page 437 form: beep
};

// The decoder itself, a pure state machine. bytes_in takes what one read
// gave; keys come out in order. A lone Esc, or an incomplete sequence, stays
// pending until more bytes come or the caller reports that the Esc wait
// (about 25 ms) passed with nothing more (timeout).
//
// Besides its own forms of every family's keys it takes the terminal's key
// strings, which win where they match, and reads bytes above 127 in the
// locale's charset; both are set once at start and outlive the decoder
// (null: none, and UTF-8).
struct KeyDecoder {
  std::vector<std::uint8_t> pending;
  const KeyStrings* key_strings = nullptr;
  const ByteCharset* charset = nullptr;
};
void decoder_bytes_in(KeyDecoder& decoder, std::span<const std::uint8_t> bytes,
                      std::vector<DecodedKey>& out);
void decoder_timeout(KeyDecoder& decoder, std::vector<DecodedKey>& out);
bool decoder_has_pending(const KeyDecoder& decoder);

}  // namespace kestrin::platform
