// SPDX-License-Identifier: MIT
// Arbitrary terminal bytes typed into the line editor: no crash, no line
// longer than 255 characters, the cursor always inside the grid (every grid
// access is bounds-checked under UBSan). Run with standard input not a
// terminal (e.g. </dev/null), so that the keys end when the bytes do.
//
// The first byte places the cursor and picks edit_line or read_fields; the
// rest are the keys. Byte 3 (Ctrl-C) is dropped: the break ends the process.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "console/input/line_editor.h"
#include "console/input/line_input.h"
#include "console/screen/keys.h"
#include "console/screen/start_up.h"
#include "console/screen/text_screen.h"
#include "platform/keyboard/keyboard.h"

namespace {

using namespace kestrin;

void check(bool condition) {
  if (!condition) std::abort();
}

void check_cursor() {
  check(text_screen.cursor_row >= 1 && text_screen.cursor_row <= kScreenRows);
  check(text_screen.cursor_column >= 1 && text_screen.cursor_column <= kScreenColumns + 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static bool started = [] {
    init_console();
    return true;
  }();
  (void)started;
  if (size == 0) return 0;
  text_screen.input_redirected = false;
  text_screen.output_redirected = false;
  std::uint8_t setup = data[0];
  bool use_read_fields = setup & 1;
  text_screen.key_line = setup & 2;
  // Rows 1, 5, 21, 24 and 25; columns 1, 3, 79, 80 and the pending wrap.
  static constexpr int kRows[] = {1, 5, 21, 24, 25, 24, 25, 5};
  static constexpr int kColumns[] = {1, 3, 79, 80, 81, 81, 3, 80};
  text_screen.cursor_row = kRows[(setup >> 2) & 7];
  text_screen.cursor_column = kColumns[(setup >> 5) & 7];

  std::vector<std::uint8_t> keys;
  for (std::size_t i = 1; i < size; ++i)
    if (data[i] != 3) keys.push_back(data[i]);
  discard_keys();
  platform::keyboard_feed(keys);

  std::string text;
  float number = 0;
  Field fields[] = {&text, &number};
  for (;;) {
    try {
      if (use_read_fields) {
        read_fields("", fields);
        check(text.size() <= kMaxLineLength);
      } else {
        std::string line = edit_line();
        check(line.size() <= kMaxLineLength);
      }
      check_cursor();
    } catch (const RunError& error) {
      check(error.code == kInputPastEndOfFile);
      check_cursor();
      break;
    }
  }
  return 0;
}
