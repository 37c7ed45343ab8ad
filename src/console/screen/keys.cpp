// SPDX-License-Identifier: MIT
// The keyboard as PC keys.
#include "console/screen/keys.h"

#include "console/screen/display.h"
#include "console/screen/edit_command.h"
#include "console/screen/text_screen.h"
#include "platform/keyboard/keyboard.h"
#include "platform/keyboard/scan_codes.h"

namespace kestrin {
namespace {

namespace pc = platform::scan;

TextScreen& ts = text_screen;

// A key that key_waiting saw but nobody has taken yet.
std::optional<KeyPress> held_key;

// The extended keys the line editor gives a command.
struct ExtendedKey {
  std::uint8_t scan;
  EditCommand command;
};
// F1-F10 are runs of ten, both as scan codes and as commands.
constexpr ExtendedKey function_key(int index) {
  return {static_cast<std::uint8_t>(pc::kF1 + index),
          static_cast<EditCommand>(edit_code(EditCommand::f1) + index)};
}
constexpr ExtendedKey kExtendedKeys[] = {
    function_key(0),
    function_key(1),
    function_key(2),
    function_key(3),
    function_key(4),
    function_key(5),
    function_key(6),
    function_key(7),
    function_key(8),
    function_key(9),
    {pc::kF11, EditCommand::f11},
    {pc::kF12, EditCommand::f12},
    {pc::kRight, EditCommand::right},
    {pc::kLeft, EditCommand::left},
    {pc::kUp, EditCommand::up},
    {pc::kDown, EditCommand::down},
    {pc::kCtrlHome, EditCommand::clear_screen},
    {pc::kHome, EditCommand::home},
    {pc::kEnd, EditCommand::end},
    {pc::kInsert, EditCommand::toggle_insert},
    {pc::kDelete, EditCommand::delete_here},
    {pc::kCtrlLeft, EditCommand::word_left},
    {pc::kCtrlRight, EditCommand::word_right},
    {pc::kCtrlEnd, EditCommand::erase_to_end},
    {pc::kCtrlPageDown, EditCommand::ctrl_page_down},
};

KeyPress extended_key(std::uint8_t scan) {
  for (ExtendedKey key : kExtendedKeys)
    if (key.scan == scan) return {scan, edit_code(key.command)};
  return {scan, edit_code(EditCommand::unassigned)};
}

}  // namespace

KeyPress key_from_pc(std::uint8_t character, std::uint8_t scan) {
  if (character != 0) {
    // The separate cursor block of an enhanced keyboard reports 224 or 240.
    if ((character == 224 || character == 240) && scan != 0) return extended_key(scan);
    return {character, 0};
  }
  if (scan != 0) return extended_key(scan);
  return {0, edit_code(EditCommand::break_key)};  // Ctrl-Break
}

std::optional<KeyPress> read_key(bool wait) {
  if (held_key) {
    KeyPress key = *held_key;
    held_key.reset();
    return key;
  }
  // A wait that ends without a key (a resize, a continue after a stop) is a
  // cue to present the grid again.
  for (;;) {
    flush_display();
    std::optional<platform::PcKey> key = platform::keyboard_read(wait);
    if (key) return key_from_pc(key->character, key->scan);
    if (!wait || platform::keyboard_gone()) return std::nullopt;
  }
}

bool key_waiting() {
  // Only a look at the keyboard: a present here would show the grid between
  // the keys of a burst, with the cursor hidden while the line takes them.
  if (!held_key) {
    std::optional<platform::PcKey> key = platform::keyboard_read(false);
    if (key) held_key = key_from_pc(key->character, key->scan);
  }
  return held_key.has_value();
}

void wait_for_key() {
  if (ts.input_redirected || held_key) return;
  held_key = read_key(true);
}

void discard_keys() {
  held_key.reset();
  platform::keyboard_discard();
}

void forget_held_key() {
  held_key.reset();
}

}  // namespace kestrin
