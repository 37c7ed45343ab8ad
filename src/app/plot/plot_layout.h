// SPDX-License-Identifier: MIT
// Where the texts and marks of a picture lie, so that none is drawn over
// another: every one drawn is taken as a box, and a label is put at the
// first of its candidate places where its box is free.
//
// The room a text takes is judged from its characters alone, at a fixed
// advance per character of its font size (no font is measured: a renderer
// may have another). The advance is a little wider than the average of a
// sans-serif face, so that the estimate errs on the side of room.
#pragma once

#include <string>
#include <vector>

#include "app/plot/svg_writer.h"

namespace kestrin {

struct Box {
  double x0, y0, x1, y1;  // left, top, right, bottom

  bool meets(const Box& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
  bool inside(const Box& o) const { return x0 >= o.x0 && x1 <= o.x1 && y0 >= o.y0 && y1 <= o.y1; }
  Box grown(double by) const { return {x0 - by, y0 - by, x1 + by, y1 + by}; }
};

// The characters of escaped SVG text as shown: markup left out, an entity
// and a UTF-8 sequence one each.
std::size_t shown_characters(const std::string& escaped);

// The width of escaped text at `font_size` pixels.
double text_width(const std::string& escaped, double font_size, bool bold = false);

// The box of a text drawn at (x, y) on its base line.
Box text_box(double x, double y, double font_size, Anchor anchor, const std::string& escaped,
             bool bold = false);

struct Layout {
  Box page;
  std::vector<Box> taken;

  bool free(const Box& b) const;
  void take(const Box& b) { taken.push_back(b); }
  // Draws the text and takes its box.
  void text(Svg& svg, double x, double y, double font_size, Anchor anchor,
            const std::string& escaped, const std::string& attributes = "", bool bold = false);
};

// A label of the given size beside a point: the offset (of the label's
// centre from the point) of the first place, nearest first, where the
// label's box is free and inside `within`; the first place, not `found`,
// when none is.
struct Offset {
  double dx, dy;
  bool found;
};
Offset free_place(const Layout& layout, double x, double y, double width, double height,
                  const Box& within, double clearance);

}  // namespace kestrin
