// SPDX-License-Identifier: MIT
// The program's output: on the display, or on a redirected standard output
// as a stream of bytes with CR LF line ends.
#include "console/screen/print.h"

#include <string>

#include "console/screen/controls.h"
#include "console/screen/display.h"
#include "console/screen/text_screen.h"
#include "platform/process/standard_streams.h"

namespace kestrin {
namespace {

TextScreen& ts = text_screen;

// One code as the redirected stream takes it; the stream column follows.
void stream_put(std::string& out, std::uint8_t code) {
  int& column = ts.stream_column;
  if (code == kLineFeed || code == kReturn) {
    out += "\r\n";
    column = 1;
    return;
  }
  out += static_cast<char>(code);
  if (code == kHomeCursor || code == kFormFeed)
    column = 1;
  else if (code == kTab)
    column = (column - 1) / 8 * 8 + 9;
  else
    ++column;
}

void stream_write(std::string_view bytes) {
  std::string out;
  for (char c : bytes) stream_put(out, static_cast<unsigned char>(c));
  platform::stdout_write(out);
}

}  // namespace

void put_char(std::uint8_t code) {
  if (ts.output_redirected) {
    activate_screen();
    std::uint8_t byte = code;
    stream_write(std::string_view(reinterpret_cast<const char*>(&byte), 1));
  } else {
    display_put_char(code);
  }
}

void new_line() {
  if (ts.output_redirected) {
    activate_screen();
    stream_write("\r");
  } else {
    display_new_line();
  }
}

void print_line(std::string_view text, CallSite) {
  activate_screen();
  long column = ts.output_redirected ? ts.stream_column : ts.cursor_column;
  std::size_t n = text.size();
  if (column != 1 && static_cast<long>(n) > 81 - column) new_line();
  if (ts.output_redirected) {
    stream_write(text);
    stream_write("\r");
    return;
  }
  // Runs of printable codes go into the row as one block; controls and row
  // ends take the character-by-character road.
  std::size_t i = 0;
  while (i < n) {
    auto code = static_cast<std::uint8_t>(text[i]);
    if (code < 32 || ts.cursor_column > kScreenColumns) {
      display_put_char(code);
      ++i;
      continue;
    }
    std::size_t room = static_cast<std::size_t>(kScreenColumns + 1 - ts.cursor_column);
    std::size_t run = 0;
    while (run < room && i + run < n && static_cast<std::uint8_t>(text[i + run]) >= 32) ++run;
    Cell* cell = &ts.grid[ts.cursor_row - 1][ts.cursor_column - 1];
    for (std::size_t k = 0; k < run; ++k)
      cell[k] = {static_cast<std::uint8_t>(text[i + k]), ts.attribute};
    ts.cursor_column += static_cast<int>(run);
    i += run;
  }
  display_new_line();
}

}  // namespace kestrin
