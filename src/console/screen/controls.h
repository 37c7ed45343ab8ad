// SPDX-License-Identifier: MIT
// The control codes the PC screen acts on when they are written.
#pragma once

#include <cstdint>

namespace kestrin {

constexpr std::uint8_t kBell = 7;
constexpr std::uint8_t kTab = 9;
constexpr std::uint8_t kLineFeed = 10;
constexpr std::uint8_t kHomeCursor = 11;  // to row 1, column 1
constexpr std::uint8_t kFormFeed = 12;    // clears the screen
constexpr std::uint8_t kReturn = 13;
constexpr std::uint8_t kCursorRight = 28;
constexpr std::uint8_t kCursorLeft = 29;
constexpr std::uint8_t kCursorUp = 30;
constexpr std::uint8_t kCursorDown = 31;

}  // namespace kestrin
