// SPDX-License-Identifier: MIT
// The key decoder: terminal bytes become PC keys.
//
// A PcKey is what a PC keyboard reports: a character code and a scan code.
// An ordinary key has a non-zero character; an extended key (cursor, editing
// and function keys, Alt combinations, any unknown escape sequence) has
// character 0 and a non-zero scan code; Ctrl-Break would be both 0 (no
// terminal sends it). Nothing but the decoder knows what bytes a key sends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/charset/locale_charset.h"
#include "platform/terminfo/terminal_capabilities.h"

namespace kestrin::platform {

struct PcKey {
  std::uint8_t character;
  std::uint8_t scan;
  friend bool operator==(PcKey, PcKey) = default;
};

struct DecodedKey {
  PcKey key;
  bool unmappable;  // a UTF-8 character with no code page 437 form: beep
};

// A key string of the terminal's own description and the PC key it is.
struct KeyString {
  std::string bytes;
  PcKey key;
};
using KeyStrings = std::vector<KeyString>;

// The terminfo keys the editor knows, as PC keys (Ctrl and Shift variants
// included); names it does not know are left out.
KeyStrings key_strings_from_terminfo(const std::vector<TerminfoKey>& keys);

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
