// The keyboard: terminal bytes become PC keys.
//
// A PcKey is what a PC keyboard reports: a character code and a scan code.
// An ordinary key has a non-zero character; an extended key (cursor, editing
// and function keys, Alt combinations, any unknown escape sequence) has
// character 0 and a non-zero scan code; Ctrl-Break would be both 0 (no
// terminal sends it). Nothing else in the program knows what bytes a key sends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace kestrin::platform {

struct PcKey {
  std::uint8_t character;
  std::uint8_t scan;
  friend bool operator==(PcKey, PcKey) = default;
};

// Next key from the display terminal, in the order typed. With wait, blocks
// (without using the CPU) until a key arrives; returns nothing only when there
// is no keyboard at all (no terminal on standard input and nothing fed).
// Without wait, returns at once. Characters with no code page 437 form beep
// and are dropped.
std::optional<PcKey> keyboard_read(bool wait);

// Drops every key already typed.
void keyboard_discard();

// Hands terminal bytes to the decoder as if the terminal had sent them (the
// start-up position report reader uses this for keys typed meanwhile; tests
// and fuzz targets drive the keyboard with it).
void keyboard_feed(std::span<const std::uint8_t> bytes);

// The decoder itself, a pure state machine. bytes_in takes what one read
// gave; keys come out in order. A lone Esc, or an incomplete sequence, stays
// pending until more bytes come or the caller reports that the Esc wait
// (about 25 ms) passed with nothing more (timeout).
struct KeyDecoder {
  std::vector<std::uint8_t> pending;
};
struct DecodedKey {
  PcKey key;
  bool unmappable;  // a UTF-8 character with no code page 437 form: beep
};
void decoder_bytes_in(KeyDecoder& decoder, std::span<const std::uint8_t> bytes,
                      std::vector<DecodedKey>& out);
void decoder_timeout(KeyDecoder& decoder, std::vector<DecodedKey>& out);
bool decoder_has_pending(const KeyDecoder& decoder);

}  // namespace kestrin::platform
