// SPDX-License-Identifier: MIT
// The keyboard: PC keys from the terminal on standard input, in the order
// typed. The bytes become keys in the decoder (key_decoder.h).
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "platform/charset/locale_charset.h"
#include "platform/keyboard/key_decoder.h"

namespace kestrin::platform {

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

// The terminal's own key strings and the charset of typed bytes above 127,
// once at start (null: none, and UTF-8); both outlive the keyboard.
void keyboard_use(const KeyStrings* key_strings, const ByteCharset* charset);

}  // namespace kestrin::platform
