// SPDX-License-Identifier: MIT
// Code page 437: the PC's character set, as Unicode, both ways.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace kestrin::platform {

// The Unicode character of each code as the PC draws it (1-31 and 127 are
// the pictures: smiley, hearts, arrows, house).
extern const char32_t kCodePage437[256];

// The code of a typed character, for codes 128-255 only: the pictures of
// codes 1-31 and 127 are not offered, since those codes are control keys
// (a typed heart must not become Ctrl-C).
std::optional<std::uint8_t> code_from_unicode(char32_t character);

// Appends the UTF-8 form of a character.
void append_utf8(std::string& out, char32_t character);

}  // namespace kestrin::platform
