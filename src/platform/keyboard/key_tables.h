// SPDX-License-Identifier: MIT
// The key tables of the decoder: which PC key each named terminal key is,
// alone and with Shift, Ctrl or Alt; the keys of the numbered and lettered
// escape sequences; the Alt forms of printable keys; the terminfo key names.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/keyboard/pc_key.h"
#include "platform/keyboard/scan_codes.h"
#include "platform/terminfo/terminal_capabilities.h"

namespace kestrin::platform {

constexpr std::uint8_t kEsc = 27;
constexpr PcKey kUnknown{0, scan::kUnknown};
// Esc typed alone: the character with its scan code.
constexpr PcKey kEscKey{kEsc, scan::kEsc};

// The keys that terminals send by name, in the order of kNamedKeys.
enum Named : std::uint8_t {
  kUp,
  kDown,
  kRight,
  kLeft,
  kHome,
  kEnd,
  kPageUp,
  kPageDown,
  kInsert,
  kDelete,
  kBegin,
  kF1,
  kF2,
  kF3,
  kF4,
  kF5,
  kF6,
  kF7,
  kF8,
  kF9,
  kF10,
  kF11,
  kF12,
};

enum class Modifier { plain, shift, ctrl, alt };

// The xterm modifier parameter: 1 + (1 Shift, 2 Alt, 4 Ctrl, 8 Meta).
Modifier modifier_from_parameter(int parameter);

PcKey named(Named which, Modifier modifier);

// A byte below 128 typed alone; inline, as the decoder takes every typed
// byte through it.
inline PcKey ordinary(std::uint8_t c) {
  switch (c) {
    case 0:
      return {0, scan::kCtrlAt};  // an extended key on the PC
    case 8:
    case 127:
      return {8, scan::kBackspace};  // whichever byte the terminal sends
    case 9:
      return {9, scan::kTab};
    case 13:
      return {13, scan::kEnter};
    default:
      return {c, 0};
  }
}

// Alt with a printable key: the PC's Alt scan code of that key (letters and
// their shifted forms alike), or the unknown code.
std::uint8_t alt_scan(std::uint8_t c);

// Keys numbered "CSI n ~" (VT220 style; 7 and 8 are the rxvt Home and End).
bool tilde_key(int number, Named& which);

// Final letters shared by CSI and SS3 ("ESC [A", "ESC OA", "ESC [1;5A").
bool letter_key(std::uint8_t final_byte, Named& which);

// rxvt's lowercase arrows: "ESC [a" is Shift+Up, "ESC Oa" Ctrl+Up.
bool rxvt_arrow(std::uint8_t final_byte, Named& which);

// The terminfo keys the editor knows, as PC keys (Ctrl and Shift variants
// included); names it does not know are left out.
KeyStrings key_strings_from_terminfo(const std::vector<TerminfoKey>& keys);

// The PC key of a terminfo key name the editor knows.
std::optional<PcKey> pc_key_of_terminfo(const std::string& name);

}  // namespace kestrin::platform
