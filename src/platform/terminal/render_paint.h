// SPDX-License-Identifier: MIT
// Bringing the terminal's cells to the grid's: the cells that differ are
// painted in order, each run of blanks erased or written, whichever is
// shorter, and the cursor taken the shortest way between them.
#pragma once

#include <bitset>
#include <cstddef>
#include <cstring>
#include <string>

#include "platform/terminal/render_sequences.h"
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

// The cells are checked one by one in the renderer's inner loops: these
// few are inline.
inline std::size_t cell_index(int row, int column) {
  return static_cast<std::size_t>(row) * std::size_t{kDisplayColumns} +
         static_cast<std::size_t>(column);
}

// A blank shows nothing of its foreground or blink: two blanks on the same
// background look the same.
inline bool looks_same(const Painter& p, DisplayCell shown, DisplayCell wanted) {
  return shown == wanted || (p.blank[shown.code] && p.blank[wanted.code] &&
                             background_of(shown.attribute) == background_of(wanted.attribute));
}

// A row whose cells are the grid's byte for byte needs nothing: a quick test
// before the cell by cell one.
inline bool row_done(const Painter& p, const Paint& s, int row) {
  return !s.unknown.any() && std::memcmp(s.view.cells[row], p.grid[row], sizeof p.grid[row]) == 0;
}

inline bool needs_paint(const Painter& p, const Paint& s, int row, int column) {
  return s.unknown[cell_index(row, column)] ||
         !looks_same(p, s.view.cells[row][column], p.grid[row][column]);
}

void move_to(const Painter& p, Paint& s, int row, int column);

void paint_from(const Painter& p, Paint& s, int from);

// Everything from `from` on erased at once (ED) in the background most of
// those blanks have; what is not blank is then painted on it.
void paint_after_erasing_below(const Painter& p, Paint& s, int from);

}  // namespace kestrin::platform
