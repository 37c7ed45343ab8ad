// SPDX-License-Identifier: MIT
// What a terminal shows at one moment (every cell and the cursor), as text,
// and the rule by which two screens count as the same.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "support/pty_terminal.h"

namespace kestrin::testing {

// One cell as recorded: its text and its colours as tokens ("-" the
// terminal's default, a palette index in decimal, or six hex digits of RGB).
struct ShownCell {
  std::string text;
  std::string foreground, background;
  bool blink = false;
  friend bool operator==(const ShownCell&, const ShownCell&) = default;
};

struct ScreenSnapshot {
  int rows = 0, columns = 0;
  std::vector<ShownCell> cells;  // row by row
  int cursor_row = 0, cursor_column = 0;
  bool cursor_visible = true;
  const ShownCell& at(int row, int column) const {  // 1-based
    return cells[static_cast<std::size_t>((row - 1) * columns + column - 1)];
  }
};

std::string colour_token(const CellColour& colour);
ScreenSnapshot snapshot(const VirtualTerminal& screen);

// The oracle of the end-to-end tests. A blank cell shows nothing of its
// foreground or blink, and erasing (ECH, EL, ED) leaves whatever
// foreground the terminal had in force: blank cells are compared by glyph
// and background only, every other cell by glyph, foreground, background and
// blink.
bool same_shown(const ShownCell& expected, const ShownCell& shown);
// The first difference under that rule, or "" when none. The cursor is
// compared by its visibility, and by its place while it is shown.
std::string screen_difference(const ScreenSnapshot& expected, const ScreenSnapshot& shown);

// A series of screens as text: the first in full, each later one as the rows
// that changed. Lines: "screen <label> cursor <row> <column>"
// (followed by " hidden" when it is), then for a
// row "t <row> |<its cells' text>|" and "a <row> <count>:<fg>.<bg>[*] ...".
void write_screens(std::ostream& out, const std::vector<std::string>& labels,
                   const std::vector<ScreenSnapshot>& screens);
// Reads what write_screens wrote from lines[at] on, up to the first line that
// does not belong to it (at is left there); false on a malformed series.
bool read_screens(const std::vector<std::string>& lines, std::size_t& at, int rows, int columns,
                  std::vector<std::string>& labels, std::vector<ScreenSnapshot>& screens);

}  // namespace kestrin::testing
