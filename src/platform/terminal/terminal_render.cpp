// SPDX-License-Identifier: MIT
// The renderer: the first drawing's set-up, the cells painted, the cursor.
#include "platform/terminal/terminal_render.h"

#include <algorithm>
#include <cstring>

#include "platform/terminal/render_notice.h"
#include "platform/terminal/render_paint.h"
#include "platform/terminal/render_sequences.h"

namespace kestrin::platform {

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
