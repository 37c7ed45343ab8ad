// SPDX-License-Identifier: MIT
// The scan codes a PC keyboard reports with a key: the key alone, and the
// extended codes of its Shift, Ctrl and Alt forms.
#pragma once

#include <cstdint>

namespace kestrin::platform::scan {

constexpr std::uint8_t kEsc = 1;
constexpr std::uint8_t kCtrlAt = 3;  // Ctrl-@ (Ctrl-2), an extended key with character 0
constexpr std::uint8_t kBackspace = 14;
constexpr std::uint8_t kTab = 15;  // also Shift+Tab
constexpr std::uint8_t kEnter = 28;
constexpr std::uint8_t kAltTab = 165;

constexpr std::uint8_t kF1 = 59;  // F1-F10: 59-68
constexpr std::uint8_t kF10 = 68;
constexpr std::uint8_t kF11 = 133;
constexpr std::uint8_t kF12 = 134;
constexpr std::uint8_t kShiftF1 = 84;  // Shift+F1-F10: 84-93
constexpr std::uint8_t kShiftF11 = 135;
constexpr std::uint8_t kShiftF12 = 136;
constexpr std::uint8_t kCtrlF1 = 94;  // Ctrl+F1-F10: 94-103
constexpr std::uint8_t kCtrlF11 = 137;
constexpr std::uint8_t kCtrlF12 = 138;
constexpr std::uint8_t kAltF1 = 104;  // Alt+F1-F10: 104-113
constexpr std::uint8_t kAltF11 = 139;
constexpr std::uint8_t kAltF12 = 140;

// The cursor and editing keys, and the keypad's 5 without Num Lock (Center).
constexpr std::uint8_t kHome = 71;
constexpr std::uint8_t kUp = 72;
constexpr std::uint8_t kPageUp = 73;
constexpr std::uint8_t kLeft = 75;
constexpr std::uint8_t kCenter = 76;
constexpr std::uint8_t kRight = 77;
constexpr std::uint8_t kEnd = 79;
constexpr std::uint8_t kDown = 80;
constexpr std::uint8_t kPageDown = 81;
constexpr std::uint8_t kInsert = 82;
constexpr std::uint8_t kDelete = 83;

constexpr std::uint8_t kCtrlLeft = 115;
constexpr std::uint8_t kCtrlRight = 116;
constexpr std::uint8_t kCtrlEnd = 117;
constexpr std::uint8_t kCtrlPageDown = 118;
constexpr std::uint8_t kCtrlHome = 119;
constexpr std::uint8_t kCtrlPageUp = 132;
constexpr std::uint8_t kCtrlUp = 141;
constexpr std::uint8_t kCtrlCenter = 143;
constexpr std::uint8_t kCtrlDown = 145;
constexpr std::uint8_t kCtrlInsert = 146;
constexpr std::uint8_t kCtrlDelete = 147;

constexpr std::uint8_t kAltHome = 151;
constexpr std::uint8_t kAltUp = 152;
constexpr std::uint8_t kAltPageUp = 153;
constexpr std::uint8_t kAltLeft = 155;
constexpr std::uint8_t kAltRight = 157;
constexpr std::uint8_t kAltEnd = 159;
constexpr std::uint8_t kAltDown = 160;
constexpr std::uint8_t kAltPageDown = 161;
constexpr std::uint8_t kAltInsert = 162;
constexpr std::uint8_t kAltDelete = 163;

// Alt with a printable key: the letter rows start at these codes (Q, A, Z),
// Alt+1-9 are 120-128; the rest of the top row and the punctuation keys
// have codes of their own.
constexpr std::uint8_t kAltQ = 16;
constexpr std::uint8_t kAltA = 30;
constexpr std::uint8_t kAltZ = 44;
constexpr std::uint8_t kAlt1 = 120;
constexpr std::uint8_t kAlt0 = 129;
constexpr std::uint8_t kAltMinus = 130;
constexpr std::uint8_t kAltEquals = 131;
constexpr std::uint8_t kAltLeftBracket = 26;
constexpr std::uint8_t kAltRightBracket = 27;
constexpr std::uint8_t kAltSemicolon = 39;
constexpr std::uint8_t kAltQuote = 40;
constexpr std::uint8_t kAltBackquote = 41;
constexpr std::uint8_t kAltBackslash = 43;
constexpr std::uint8_t kAltComma = 51;
constexpr std::uint8_t kAltPeriod = 52;
constexpr std::uint8_t kAltSlash = 53;

// Every escape sequence the decoder does not know; outside the scan codes
// the console gives editing meaning to, and outside the PC's own keys.
constexpr std::uint8_t kUnknown = 255;

}  // namespace kestrin::platform::scan
