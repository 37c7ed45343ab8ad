#include "platform/terminal_render.h"

#include <array>
#include <cstring>

#include "platform/code_page_437.h"

namespace kestrin::platform {

namespace {

// The PC palette in 24-bit colour (the 16 default colours, brown included).
constexpr std::uint32_t kPalette[16] = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};
// PC colour order (blue first) to ANSI order (red first).
constexpr int kAnsiOrder[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// The UTF-8 glyph of every code; 0 and 255 show as a blank, so no byte of
// the grid ever reaches the terminal as a control code.
const std::array<std::string, 256>& glyphs() {
  static const std::array<std::string, 256> table = [] {
    std::array<std::string, 256> t;
    for (std::size_t code = 0; code < t.size(); ++code)
      append_utf8(t[code], code == 0 || code == 255 ? U' ' : kCodePage437[code]);
    return t;
  }();
  return table;
}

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

void render(TerminalView& view, const DisplayGrid& grid, int cursor_row, int cursor_column,
            CursorStyle style, bool beep, RenderTarget target, std::string& out) {
  int rows = target.rows < kDisplayRows ? target.rows : kDisplayRows;
  int columns = target.columns < kDisplayColumns ? target.columns : kDisplayColumns;
  const std::array<std::string, 256>& glyph = glyphs();

  if (!view.cells_known) {
    out += "\x1b[?7l";  // no autowrap: the last column never scrolls the screen
    view.colours_sent = -1;
    view.at_row = view.at_column = -1;
  }
  for (int r = 0; r < rows; ++r) {
    if (view.cells_known && std::memcmp(view.cells[r], grid[r], sizeof grid[r]) == 0) continue;
    for (int c = 0; c < columns; ++c) {
      DisplayCell cell = grid[r][c];
      if (view.cells_known && view.cells[r][c] == cell) continue;
      // Writing at the cursor moves it along as typing does; only a jump
      // elsewhere would show it wandering, so only then is it hidden.
      if (view.at_row != r || view.at_column != c) set_cursor_visible(view, false, out);
      move_to(view, r, c, out);
      set_colours(view, cell.attribute, target.colours, out);
      out += glyph[cell.code];
      view.cells[r][c] = cell;
      view.at_column = c + 1;
      if (c + 1 >= columns || may_misplace_cursor(cell.code)) view.at_row = view.at_column = -1;
    }
  }
  // Cells beyond a small terminal are not shown but kept, so that the view is
  // the whole grid last presented; a resize makes the view unknown again and
  // they are drawn then.
  if (&view.cells != &grid) std::memcpy(view.cells, grid, sizeof grid);
  view.cells_known = true;
  if (beep) out += '\a';

  int column = cursor_column > kDisplayColumns ? kDisplayColumns : cursor_column;  // pending wrap
  bool shown = style != CursorStyle::hidden && cursor_row >= 1 && cursor_row <= rows &&
               column >= 1 && column <= columns;
  if (!shown) {
    set_cursor_visible(view, false, out);
    return;
  }
  if (view.shape_sent != style) {
    out += style == CursorStyle::underline ? "\x1b[4 q" : "\x1b[2 q";  // steady
    view.shape_sent = style;
  }
  move_to(view, cursor_row - 1, column - 1, out);
  set_cursor_visible(view, true, out);
}

}  // namespace kestrin::platform
