// SPDX-License-Identifier: MIT
#include "platform/terminal/render_notice.h"

#include "platform/terminal/render_sequences.h"

namespace kestrin::platform {

// Fills the part of the terminal the grid leaves unused: a centred size message, or erased margins
// where the terminal is larger. Both functions append bytes to out and keep the view in step, so
// later drawing knows which colours and cursor position it can rely on. show_notice does not check
// the size itself.
void show_notice(TerminalView& view, RenderTarget target, std::string& out) {
  set_cursor_visible(view, false, out);
  default_colours(view, out);
  out += "\x1b[H\x1b[2J";
  std::string lines[2] = {
      "Kestrin needs a terminal of " + std::to_string(kDisplayColumns) + "x" +
          std::to_string(kDisplayRows) + ",",
      "this one is " + std::to_string(target.columns) + "x" + std::to_string(target.rows) + "."};
  // A single row has space only for the size needed; with 10 rows, top is (10 - 2) / 2 = 4.
  int count = target.rows >= 2 ? 2 : 1;
  int top = (target.rows - count) / 2;
  for (int i = 0; i < count; ++i) {
    std::string& line = lines[i];
    if (static_cast<int>(line.size()) > target.columns)
      line.resize(static_cast<std::size_t>(target.columns));
    int left = (target.columns - static_cast<int>(line.size())) / 2;
    // Forgetting the position forces jump_to to send an absolute move, since the text just written
    // moved the cursor untracked.
    view.at_row = view.at_column = -1;
    jump_to(view, top + i, left, out);
    out += line;
  }
  view.at_row = view.at_column = -1;
  view.notice_shown = true;
  view.clear_outside = true;  // once the grid fits again, nothing of the notice stays
}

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

}  // namespace kestrin::platform
