// SPDX-License-Identifier: MIT
#include "platform/terminal/terminal_render.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <cstring>

namespace kestrin::platform {

namespace {

// The PC palette in 24-bit colour (the 16 default colours, brown included).
constexpr std::uint32_t kPalette[16] = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};
// PC colour order (blue first) to ANSI order (red first).
constexpr int kAnsiOrder[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// The pictures of codes 1-31 and 127 come from symbol fonts whose width some
// terminals get wrong; the cursor is placed afresh after each of them.
bool may_misplace_cursor(std::uint8_t code) {
  return (code >= 1 && code < 32) || code == 127;
}

void append_number(std::string& out, int n) {
  out += std::to_string(n);
}

int background_of(int attribute) {
  return (attribute >> 4) & 7;
}

// ESC [ n final, n left out where it is 1 (the default of these sequences).
void csi(std::string& out, int n, char final) {
  out += "\x1b[";
  if (n != 1) append_number(out, n);
  out += final;
}

void set_colours(TerminalView& view, std::uint8_t attribute, ColourMode mode, std::string& out) {
  if (view.colours_sent == attribute) return;
  int foreground = attribute & 15, background = background_of(attribute);
  bool blink = (attribute & 128) != 0;
  out += "\x1b[";
  bool first = true;
  auto separate = [&] {
    if (!first) out += ';';
    first = false;
  };
  int old = view.colours_sent;
  if (old < 0) {
    out += '0';  // from a known state: no bold, underline or reverse left over
    first = false;
  }
  if (old < 0 || (old & 15) != foreground) {
    separate();
    append_colour(out, foreground, false, mode);
  }
  if (old < 0 || background_of(old) != background) {
    separate();
    append_colour(out, background, true, mode);
  }
  if (blink && (old < 0 || (old & 128) == 0)) {
    separate();
    out += '5';
  } else if (!blink && old >= 0 && (old & 128) != 0) {
    separate();
    out += "25";
  }
  out += 'm';
  view.colours_sent = attribute;
}

// A blank shows only its background: the foreground and blink in force stay.
void set_background(TerminalView& view, std::uint8_t attribute, ColourMode mode, std::string& out) {
  int old = view.colours_sent;
  if (old >= 0 && background_of(old) == background_of(attribute)) return;
  if (old < 0) return set_colours(view, attribute, mode, out);
  out += "\x1b[";
  append_colour(out, background_of(attribute), true, mode);
  out += 'm';
  view.colours_sent = (old & 0x8F) | (attribute & 0x70);
}

// Beyond the grid (the notice, the cells outside it): an absolute move.
void jump_to(TerminalView& view, int row, int column, std::string& out) {
  if (view.at_row == row && view.at_column == column) return;
  out += "\x1b[";
  append_number(out, row + 1);
  if (column > 0) {
    out += ';';
    append_number(out, column + 1);
  }
  out += 'H';
  view.at_row = row;
  view.at_column = column;
}

void set_cursor_visible(TerminalView& view, bool visible, std::string& out) {
  if (view.cursor_visible == visible) return;
  out += visible ? "\x1b[?25h" : "\x1b[?25l";
  view.cursor_visible = visible;
}

}  // namespace

void append_colour(std::string& out, int colour, bool background, ColourMode mode) {
  if (mode == ColourMode::truecolor) {
    std::uint32_t rgb = kPalette[colour & 15];
    out += background ? "48;2;" : "38;2;";
    append_number(out, static_cast<int>(rgb >> 16));
    out += ';';
    append_number(out, static_cast<int>((rgb >> 8) & 0xFF));
    out += ';';
    append_number(out, static_cast<int>(rgb & 0xFF));
    return;
  }
  int ansi = kAnsiOrder[colour & 7];
  bool bright = (colour & 8) != 0;
  append_number(out, (background ? (bright ? 100 : 40) : (bright ? 90 : 30)) + ansi);
}

namespace {

const TerminalCapabilities& xterm_cursor() {
  static const TerminalCapabilities defaults = [] {
    TerminalCapabilities c;
    c.cursor_normal = "\x1b[4 q";  // steady underline
    c.cursor_insert = "\x1b[2 q";  // steady block
    return c;
  }();
  return defaults;
}

void set_line_drawing(TerminalView& view, bool on, const GlyphForm& form, std::string& out) {
  if (view.line_drawing == on) return;
  out += on ? form.line_drawing_on : form.line_drawing_off;
  view.line_drawing = on;
}

void default_colours(TerminalView& view, std::string& out) {
  out += "\x1b[0m";
  view.colours_sent = -1;
}

// The terminal is smaller than the grid: a cleared screen in its default
// colours and, in the middle, the size needed and the size there is.
void show_notice(TerminalView& view, RenderTarget target, std::string& out) {
  set_cursor_visible(view, false, out);
  default_colours(view, out);
  out += "\x1b[H\x1b[2J";
  std::string lines[2] = {
      "Kestrin needs a terminal of " + std::to_string(kDisplayColumns) + "x" +
          std::to_string(kDisplayRows) + ",",
      "this one is " + std::to_string(target.columns) + "x" + std::to_string(target.rows) + "."};
  int count = target.rows >= 2 ? 2 : 1;
  int top = (target.rows - count) / 2;
  for (int i = 0; i < count; ++i) {
    std::string& line = lines[i];
    if (static_cast<int>(line.size()) > target.columns)
      line.resize(static_cast<std::size_t>(target.columns));
    int left = (target.columns - static_cast<int>(line.size())) / 2;
    view.at_row = view.at_column = -1;
    jump_to(view, top + i, left, out);
    out += line;
  }
  view.at_row = view.at_column = -1;
  view.notice_shown = true;
  view.clear_outside = true;  // once the grid fits again, nothing of the notice stays
}

// The cells beside and below the grid, in the terminal's default colours.
void blank_outside(TerminalView& view, RenderTarget target, std::string& out) {
  if (target.columns <= kDisplayColumns && target.rows <= kDisplayRows) return;
  default_colours(view, out);
  if (target.columns > kDisplayColumns) {
    for (int r = 0; r < kDisplayRows; ++r) {
      jump_to(view, r, kDisplayColumns, out);
      out += "\x1b[K";
    }
  }
  if (target.rows > kDisplayRows) {
    jump_to(view, kDisplayRows, 0, out);
    out += "\x1b[J";
  }
}

void set_cursor_colour(TerminalView& view, int colour, const TerminalCapabilities& terminal,
                       std::string& out) {
  if (colour < 0 || terminal.cursor_colour_start.empty() || view.cursor_colour_sent == colour)
    return;
  static constexpr char kHex[] = "0123456789abcdef";
  std::uint32_t rgb = kPalette[colour & 15];
  out += terminal.cursor_colour_start;
  out += "rgb:";
  for (int shift = 16; shift >= 0; shift -= 8) {
    out += kHex[(rgb >> (shift + 4)) & 15];
    out += kHex[(rgb >> shift) & 15];
    if (shift > 0) out += '/';
  }
  out += terminal.cursor_colour_end;
  view.cursor_colour_sent = colour;
}

// ---------------------------------------------------------------------------
// Bringing the terminal's cells to the grid's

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
bool row_done(const Painter& p, const Paint& s, int row) {
  return !s.unknown.any() && std::memcmp(s.view.cells[row], p.grid[row], sizeof p.grid[row]) == 0;
}

std::size_t cell_index(int row, int column) {
  return static_cast<std::size_t>(row) * std::size_t{kDisplayColumns} +
         static_cast<std::size_t>(column);
}

// A blank shows nothing of its foreground or blink: two blanks on the same
// background look the same.
bool looks_same(const Painter& p, DisplayCell shown, DisplayCell wanted) {
  return shown == wanted || (p.blank[shown.code] && p.blank[wanted.code] &&
                             background_of(shown.attribute) == background_of(wanted.attribute));
}

bool needs_paint(const Painter& p, const Paint& s, int row, int column) {
  return s.unknown[cell_index(row, column)] ||
         !looks_same(p, s.view.cells[row][column], p.grid[row][column]);
}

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

// Everything from `from` on erased at once (ED) in the background most of
// those blanks have; what is not blank is then painted on it.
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

}  // namespace

void render(TerminalView& view, const DisplayGrid& grid, RenderCursor cursor, bool beep,
            RenderTarget target, std::string& out) {
  const GlyphForm& form = target.glyphs != nullptr ? *target.glyphs : utf8_glyph_form();
  const TerminalCapabilities& terminal =
      target.terminal != nullptr ? *target.terminal : xterm_cursor();
  bool fits = target.rows >= kDisplayRows && target.columns >= kDisplayColumns;
  // The grid, not the notice, is what a later repaint shows again.
  auto keep_grid = [&] {
    if (&view.cells != &grid) std::memcpy(view.cells, grid, sizeof grid);
  };

  if (!fits) {
    if (!view.cells_known || !view.notice_shown) {
      if (!view.cells_known) out += "\x1b[?7l";
      show_notice(view, target, out);
    }
    keep_grid();
    view.cells_known = true;
    if (beep) out += '\a';
    return;
  }
  if (view.notice_shown) {
    view.notice_shown = false;
    view.cells_known = false;
  }
  if (!view.cells_known) {
    out += "\x1b[?7l";  // no autowrap: the last column never scrolls the screen
    // The whole screen as the scrolling region: a region left by whatever ran
    // before would make a line feed between rows scroll.
    out += "\x1b[r";
    view.colours_sent = -1;
    view.at_row = view.at_column = -1;
    // A set left on by whatever ran before would garble the text.
    if (form.line_drawing.any()) out += form.line_drawing_off;
    view.line_drawing = false;
  }
  if (view.clear_outside) {
    blank_outside(view, target, out);
    view.clear_outside = false;
  }
  Painter p{grid,
            form,
            target.colours,
            terminal,
            terminal.back_colour_erase && !terminal.erase_characters_start.empty(),
            terminal.back_colour_erase && !terminal.erase_line.empty() &&
                target.columns == kDisplayColumns,
            terminal.back_colour_erase && !terminal.erase_below.empty() &&
                target.columns == kDisplayColumns && target.rows == kDisplayRows,
            {}};
  for (int code = 0; code < 256; ++code)
    p.blank[static_cast<std::size_t>(code)] = !form.line_drawing[static_cast<std::size_t>(code)] &&
                                              form.bytes[static_cast<std::size_t>(code)] == " ";
  Paint painted{view, {}, {}};
  if (!view.cells_known) painted.unknown.set();
  // Erasing below pays only where much changes (a clear, the first drawing);
  // a typed character is not worth the trial.
  int first = kCells, changes = 0;
  for (int row = 0; row < kDisplayRows && changes < kWorthErasingBelow; ++row) {
    if (row_done(p, painted, row)) continue;
    for (int column = 0; column < kDisplayColumns; ++column)
      if (needs_paint(p, painted, row, column)) {
        first = std::min(first, row * kDisplayColumns + column);
        ++changes;
      }
  }
  if (first < kCells) {
    bool try_erasing_below = p.erase_below && changes >= kWorthErasingBelow;
    Paint erased = try_erasing_below ? painted : Paint{};
    paint_from(p, painted, first);
    if (try_erasing_below) {
      paint_after_erasing_below(p, erased, first);
      if (erased.out.size() < painted.out.size()) painted = std::move(erased);
    }
    view = painted.view;
    out += painted.out;
  }
  // The line-drawing set is never left on: whatever the terminal shows next (the shell after a
  // sudden end included) is ordinary text.
  set_line_drawing(view, false, form, out);
  keep_grid();
  view.cells_known = true;
  if (beep) out += '\a';

  int column = cursor.column > kDisplayColumns ? kDisplayColumns : cursor.column;  // pending wrap
  bool shown = cursor.style != CursorStyle::hidden && cursor.row >= 1 &&
               cursor.row <= kDisplayRows && column >= 1;
  if (!shown) {
    set_cursor_visible(view, false, out);
    return;
  }
  if (view.shape_sent != cursor.style) {
    out += cursor.style == CursorStyle::underline ? terminal.cursor_normal : terminal.cursor_insert;
    view.shape_sent = cursor.style;
  }
  set_cursor_colour(view, cursor.colour, terminal, out);
  Paint placed{view, {}, {}};
  move_to(p, placed, cursor.row - 1, column - 1);
  view = placed.view;
  out += placed.out;
  set_cursor_visible(view, true, out);
}

void render(TerminalView& view, const DisplayGrid& grid, int cursor_row, int cursor_column,
            CursorStyle style, bool beep, RenderTarget target, std::string& out) {
  render(view, grid, {cursor_row, cursor_column, style, -1}, beep, target, out);
}

}  // namespace kestrin::platform
