// SPDX-License-Identifier: MIT
#include "platform/terminal/render_paint.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/terminal/render_sequences.h"

namespace kestrin::platform {
namespace {

// The bytes that write cells [from, to) of the row again as the terminal
// shows them, in the colours in force: a move that costs their bytes. False
// when one of them cannot be written so, or when it would not be short.
bool rewrite(const Painter& p, const Paint& s, int row, int from, int to, std::string& bytes) {
  const TerminalView& v = s.view;
  if (v.colours_sent < 0 || v.line_drawing || to - from > 6) return false;
  for (int c = from; c < to; ++c) {
    if (s.unknown[cell_index(row, c)]) return false;
    DisplayCell cell = v.cells[row][c];
    if (p.form.line_drawing[cell.code] || may_misplace_cursor(cell.code)) return false;
    bool same_colours = p.blank[cell.code]
                            ? background_of(cell.attribute) == background_of(v.colours_sent)
                            : cell.attribute == v.colours_sent;
    if (!same_colours) return false;
    bytes += p.form.bytes[cell.code];
  }
  return true;
}

// The shortest way from where the terminal's cursor is to (row, column):
// an absolute move, or CR, line feeds (never from the grid's last row, so
// nothing scrolls), backspaces, CUF, CUB, CHA, or the characters passed over
// written again.
std::string movement(const Painter& p, const Paint& s, int row, int column) {
  const TerminalView& v = s.view;
  std::string best = "\x1b[";
  if (row > 0 || column > 0) append_number(best, row + 1);
  if (column > 0) {
    best += ';';
    append_number(best, column + 1);
  }
  best += 'H';
  auto consider = [&](const std::string& candidate) {
    if (candidate.size() < best.size()) best = candidate;
  };
  auto along_row = [&](int from, const std::string& prefix) {
    if (from == column) return consider(prefix);
    std::string step = prefix;
    if (column > from) {
      csi(step, column - from, 'C');
      consider(step);
      std::string written = prefix;
      if (rewrite(p, s, row, from, column, written)) consider(written);
    } else {
      consider(prefix + std::string(static_cast<std::size_t>(from - column), '\b'));
      csi(step, from - column, 'D');
      consider(step);
    }
  };
  // Down a row, the column is set anew: a terminal in newline mode would
  // take the line feed as CR LF.
  auto on_row = [&](const std::string& prefix) {
    if (v.at_column >= 0 && prefix.empty()) along_row(v.at_column, prefix);
    along_row(0, "\r" + prefix);
    std::string cha = prefix;
    csi(cha, column + 1, 'G');
    consider(cha);
  };
  if (v.at_row == row) {
    on_row("");
  } else if (v.at_row >= 0 && row > v.at_row && row - v.at_row <= 4) {
    on_row(std::string(static_cast<std::size_t>(row - v.at_row), '\n'));
  }
  return best;
}

void mark_blank(Paint& s, int row, int from, int to) {
  for (int c = from; c < to; ++c) {
    s.view.cells[row][c] = {32, static_cast<std::uint8_t>(s.view.colours_sent)};
    s.unknown.reset(cell_index(row, c));
  }
}

void paint_glyph(const Painter& p, Paint& s, int row, int column) {
  DisplayCell cell = p.grid[row][column];
  move_to(p, s, row, column);
  set_colours(s.view, cell.attribute, p.mode, s.out);
  set_line_drawing(s.view, p.form.line_drawing[cell.code], p.form, s.out);
  s.out += p.form.bytes[cell.code];
  s.view.cells[row][column] = cell;
  s.unknown.reset(cell_index(row, column));
  // Autowrap is off: the last column holds the cursor, somewhere in it.
  s.view.at_column =
      column + 1 >= kDisplayColumns || may_misplace_cursor(cell.code) ? -1 : column + 1;
}

// Blanks from `column` on, as far as the grid's blanks on the same background
// go and some cell among them needs it: erased (ECH, or EL to the end of the
// row) or written as blanks, whichever is shorter. Returns the column after.
int paint_blanks(const Painter& p, Paint& s, int row, int column) {
  const DisplayCell first = p.grid[row][column];
  int end = column;
  while (end < kDisplayColumns && p.blank[p.grid[row][end].code] &&
         background_of(p.grid[row][end].attribute) == background_of(first.attribute))
    ++end;
  int last = column;
  for (int c = column; c < end; ++c)
    if (needs_paint(p, s, row, c)) last = c;
  int next = -1;  // the next cell of the row to paint after these
  for (int c = end; c < kDisplayColumns && next < 0; ++c)
    if (needs_paint(p, s, row, c)) next = c;
  int count = last - column + 1;

  // Erasing leaves the cursor where it is; blanks take it along.
  auto step_length = [](int n) {
    std::string step;
    csi(step, n, 'C');
    return step.size();
  };
  std::size_t after_blanks =
      next < 0 || next == column + count ? 0 : step_length(next - column - count);
  std::size_t after_erase = next < 0 ? 0 : step_length(next - column);
  enum { blanks, characters, line } way = blanks;
  std::size_t cost = static_cast<std::size_t>(count) + after_blanks;
  std::string ech;
  if (p.erase_characters) {
    ech =
        p.terminal.erase_characters_start + std::to_string(count) + p.terminal.erase_characters_end;
    if (ech.size() + after_erase < cost) {
      way = characters;
      cost = ech.size() + after_erase;
    }
  }
  if (p.erase_line && end == kDisplayColumns && p.terminal.erase_line.size() < cost) way = line;

  move_to(p, s, row, column);
  set_background(s.view, first.attribute, p.mode, s.out);
  switch (way) {
    case blanks:
      // A blank is a blank in the line-drawing set too.
      s.out.append(static_cast<std::size_t>(count), ' ');
      mark_blank(s, row, column, column + count);
      s.view.at_column = column + count >= kDisplayColumns ? -1 : column + count;
      break;
    case characters:
      s.out += ech;
      mark_blank(s, row, column, column + count);
      break;
    case line:
      s.out += p.terminal.erase_line;
      mark_blank(s, row, column, kDisplayColumns);
      break;
  }
  return way == line ? kDisplayColumns : column + count;
}

}  // namespace

void move_to(const Painter& p, Paint& s, int row, int column) {
  TerminalView& v = s.view;
  if (v.at_row == row && v.at_column == column) return;
  // Moving along its own row the cursor goes as typing takes it; only a jump
  // to another row would show it wandering, so only then is it hidden.
  if (v.at_row != row) set_cursor_visible(v, false, s.out);
  s.out += movement(p, s, row, column);
  v.at_row = row;
  v.at_column = column;
}

void paint_from(const Painter& p, Paint& s, int from) {
  for (int row = from / kDisplayColumns; row < kDisplayRows; ++row) {
    if (row_done(p, s, row)) continue;
    int column = row == from / kDisplayColumns ? from % kDisplayColumns : 0;
    while (column < kDisplayColumns) {
      if (!needs_paint(p, s, row, column)) {
        ++column;
      } else if (p.blank[p.grid[row][column].code]) {
        column = paint_blanks(p, s, row, column);
      } else {
        paint_glyph(p, s, row, column);
        ++column;
      }
    }
  }
}

void paint_after_erasing_below(const Painter& p, Paint& s, int from) {
  int counts[8] = {};
  for (int i = from; i < kCells; ++i) {
    DisplayCell cell = p.grid[i / kDisplayColumns][i % kDisplayColumns];
    if (p.blank[cell.code]) ++counts[background_of(cell.attribute)];
  }
  int background = static_cast<int>(std::max_element(counts, counts + 8) - counts);
  move_to(p, s, from / kDisplayColumns, from % kDisplayColumns);
  set_background(s.view, static_cast<std::uint8_t>(background << 4 | 7), p.mode, s.out);
  s.out += p.terminal.erase_below;
  for (int i = from; i < kCells; ++i)
    mark_blank(s, i / kDisplayColumns, i % kDisplayColumns, i % kDisplayColumns + 1);
  paint_from(p, s, from);
}

}  // namespace kestrin::platform
