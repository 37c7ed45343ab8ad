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
#include <string>
#include <vector>

#include "platform/locale_charset.h"
#include "platform/terminal_capabilities.h"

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

// Next key from the terminal on standard input, in the order typed. Without
// wait, returns at once. With wait, blocks (without using the CPU) until a
// key arrives, and returns nothing when a display event (a resize, a continue
// after a stop) ended the wait first: the caller presents the display and
// asks again. A keyboard that is gone, or none at all, returns nothing at
// once (keyboard_gone). A character with no code page 437 form comes as an
// extended key without a function (kUnmappableKey), one per character: the
// line editor refuses it with a beep, the menu ignores it.
std::optional<PcKey> keyboard_read(bool wait);
constexpr PcKey kUnmappableKey{0, 255};

// Whether there is no keyboard: standard input is no terminal, or its
// terminal has gone (end of input, hang-up, read error).
bool keyboard_gone();

// Drops every key already typed.
void keyboard_discard();

// Hands terminal bytes to the decoder as if the terminal had sent them
// (tests and fuzz targets drive the keyboard with it).
void keyboard_feed(std::span<const std::uint8_t> bytes);

// A key string of the terminal's own description and the PC key it is.
struct KeyString {
  std::string bytes;
  PcKey key;
};
using KeyStrings = std::vector<KeyString>;

// The terminal's own key strings and the charset of typed bytes above 127,
// once at start (null: none, and UTF-8); both outlive the keyboard.
void keyboard_use(const KeyStrings* key_strings, const ByteCharset* charset);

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
