// SPDX-License-Identifier: MIT
#include "console/input/typed_keys.h"

#include "console/input/line_editor.h"
#include "console/screen/controls.h"

namespace kestrin {

// Builds the line key by key and stops at the first command, keeping what was typed before it.
TypedKeys type_keys(std::string_view keys) {
  TypedKeys typed;
  for (char key : keys) {
    const auto code = static_cast<std::uint8_t>(key);
    if (code >= ' ' || typed_as_character(code)) {
      typed.line += key;
    } else if (code == kTab) {
      // With 3 characters typed Tab adds 5 blanks, with 8 it adds 8.
      typed.line.append(tab_blanks(typed.line.size()), ' ');
    } else {
      typed.command = code;
      return typed;
    }
  }
  return typed;
}

}  // namespace kestrin
