// SPDX-License-Identifier: MIT
// The menu's look at the keyboard. It stands above the stop, since the end
// of the input ends the run there.
#include "console/input/key_poll.h"

#include <optional>

#include "console/screen/display.h"
#include "console/screen/keys.h"
#include "console/screen/text_screen.h"
#include "console/stop/end_program.h"
#include "platform/keyboard/keyboard.h"
#include "platform/process/standard_streams.h"

namespace kestrin {

std::string poll_key() {
  if (text_screen.input_redirected) {
    flush_display();
    int byte = platform::stdin_read_byte();
    if (byte == platform::kStdinBreak) return std::string(1, '\3');  // Ctrl-C: a key here
    if (byte < 0) end_program();
    return std::string(1, static_cast<char>(byte));
  }
  std::optional<KeyPress> key = read_key(false);
  if (!key) {
    // A keyboard that has gone ends the run as the end of redirected input does.
    if (platform::keyboard_gone()) end_program();
    return {};
  }
  if (key->edit_code == 0) return std::string(1, static_cast<char>(key->code));
  return std::string{'\0', static_cast<char>(key->code)};
}

}  // namespace kestrin
