// SPDX-License-Identifier: MIT
#include "platform/terminal_render.h"

#include <algorithm>
#include <array>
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

void move_to(TerminalView& view, int row, int column, std::string& out) {
  if (view.at_row == row && view.at_column == column) return;
  if (view.at_row == row && view.at_column >= 0 && column > view.at_column) {
    out += "\x1b[";
    if (column - view.at_column > 1) append_number(out, column - view.at_column);
    out += 'C';
  } else {
    out += "\x1b[";
    append_number(out, row + 1);
    if (column > 0) {
      out += ';';
      append_number(out, column + 1);
    }
    out += 'H';
  }
  view.at_row = row;
  view.at_column = column;
}

void set_colours(TerminalView& view, std::uint8_t attribute, ColourMode mode, std::string& out) {
  if (view.colours_sent == attribute) return;
  int foreground = attribute & 15, background = (attribute >> 4) & 7;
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
  if (old < 0 || ((old >> 4) & 7) != background) {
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
    move_to(view, top + i, left, out);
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
      move_to(view, r, kDisplayColumns, out);
      out += "\x1b[K";
    }
  }
  if (target.rows > kDisplayRows) {
    move_to(view, kDisplayRows, 0, out);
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
  for (int r = 0; r < kDisplayRows; ++r) {
    if (view.cells_known && std::memcmp(view.cells[r], grid[r], sizeof grid[r]) == 0) continue;
    for (int c = 0; c < kDisplayColumns; ++c) {
      DisplayCell cell = grid[r][c];
      if (view.cells_known && view.cells[r][c] == cell) continue;
      // Writing at the cursor moves it along as typing does; only a jump
      // elsewhere would show it wandering, so only then is it hidden.
      if (view.at_row != r || view.at_column != c) set_cursor_visible(view, false, out);
      move_to(view, r, c, out);
      set_colours(view, cell.attribute, target.colours, out);
      set_line_drawing(view, form.line_drawing[cell.code], form, out);
      out += form.bytes[cell.code];
      view.cells[r][c] = cell;
      view.at_column = c + 1;
      if (c + 1 >= kDisplayColumns || may_misplace_cursor(cell.code))
        view.at_row = view.at_column = -1;
    }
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
  move_to(view, cursor.row - 1, column - 1, out);
  set_cursor_visible(view, true, out);
}

void render(TerminalView& view, const DisplayGrid& grid, int cursor_row, int cursor_column,
            CursorStyle style, bool beep, RenderTarget target, std::string& out) {
  render(view, grid, {cursor_row, cursor_column, style, -1}, beep, target, out);
}

}  // namespace kestrin::platform
