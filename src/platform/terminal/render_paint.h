// SPDX-License-Identifier: MIT
// Bringing the terminal's cells to the grid's: the cells that differ are
// painted in order, each run of blanks erased or written, whichever is
// shorter, and the cursor taken the shortest way between them.
#pragma once

#include <bitset>
#include <cstddef>
#include <string>

#include "platform/terminal/terminal_view.h"

namespace kestrin::platform {

constexpr int kCells = kDisplayRows * kDisplayColumns;
constexpr int kWorthErasingBelow = 24;

struct Painter {
  const DisplayGrid& grid;
  const GlyphForm& form;
  ColourMode mode;
  const TerminalCapabilities& terminal;
  bool erase_characters;   // ECH fills with the background in force (bce)
  bool erase_line;         // EL too: the terminal is exactly as wide as the grid
  bool erase_below;        // ED too: the terminal is exactly the grid's size
  std::bitset<256> blank;  // codes shown as a blank
};

// What the terminal shows while it is being painted, and the bytes so far.
struct Paint {
  TerminalView view;
  std::bitset<kCells> unknown;  // cells the terminal may show otherwise than view.cells says
  std::string out;
};

// A row whose cells are the grid's byte for byte needs nothing: a quick test
// before the cell by cell one.
bool row_done(const Painter& p, const Paint& s, int row);

bool needs_paint(const Painter& p, const Paint& s, int row, int column);

void move_to(const Painter& p, Paint& s, int row, int column);

void paint_from(const Painter& p, Paint& s, int from);

// Everything from `from` on erased at once (ED) in the background most of
// those blanks have; what is not blank is then painted on it.
void paint_after_erasing_below(const Painter& p, Paint& s, int from);

}  // namespace kestrin::platform
