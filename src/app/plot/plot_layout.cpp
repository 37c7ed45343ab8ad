// SPDX-License-Identifier: MIT
#include "app/plot/plot_layout.h"

#include <cmath>

namespace kestrin {
namespace {

// DejaVu Sans, the first face the pictures ask for, averages about 0.56 em
// over digits, signs and mixed letters, and 0.63 over capitals; bold is a
// tenth wider.
constexpr double kAdvance = 0.62;
constexpr double kBoldAdvance = 0.68;
// The part of the font size above the base line and below it.
constexpr double kAscent = 0.8, kDescent = 0.22;

}  // namespace

std::size_t shown_characters(const std::string& escaped) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < escaped.size(); ++i) {
    char c = escaped[i];
    if (c == '<') {
      std::size_t close = escaped.find('>', i);
      if (close == std::string::npos) break;
      i = close;
      continue;
    }
    if (c == '&') {
      std::size_t semicolon = escaped.find(';', i);
      if (semicolon != std::string::npos) i = semicolon;
    }
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
  }
  return count;
}

double text_width(const std::string& escaped, double font_size, bool bold) {
  return static_cast<double>(shown_characters(escaped)) * font_size *
         (bold ? kBoldAdvance : kAdvance);
}

Box text_box(double x, double y, double font_size, Anchor anchor, const std::string& escaped,
             bool bold) {
  double width = text_width(escaped, font_size, bold);
  double left = anchor == Anchor::start ? x : anchor == Anchor::middle ? x - width / 2 : x - width;
  return {left, y - kAscent * font_size, left + width, y + kDescent * font_size};
}

bool Layout::free(const Box& b) const {
  if (!b.inside(page)) return false;
  for (const Box& t : taken)
    if (t.meets(b)) return false;
  return true;
}

void Layout::text(Svg& svg, double x, double y, double font_size, Anchor anchor,
                  const std::string& escaped, const std::string& attributes, bool bold) {
  svg.text(x, y, font_size, anchor, escaped, attributes);
  take(text_box(x, y, font_size, anchor, escaped, bold));
}

Offset free_place(const Layout& layout, double x, double y, double width, double height,
                  const Box& within, double clearance) {
  // Rings of places around the point, each a little farther out: beside it
  // first (where a reader looks), then above and below, then the corners.
  static constexpr double kDirections[][2] = {{-1, -0.6}, {1, 0.6}, {-1, 0.6}, {1, -0.6},
                                              {0, -1},    {0, 1},   {-1, 0},   {1, 0}};
  Offset first{};
  bool have_first = false;
  for (int ring = 0; ring < 6; ++ring) {
    double gap = clearance + 4.0 * ring;
    for (const auto& d : kDirections) {
      Offset o{d[0] * (width / 2 + gap), d[1] * (height / 2 + gap), true};
      if (d[1] == 0) o.dy = 0;
      if (d[0] == 0) o.dx = 0;
      Box b{x + o.dx - width / 2, y + o.dy - height / 2, x + o.dx + width / 2,
            y + o.dy + height / 2};
      if (!have_first) first = {o.dx, o.dy, false}, have_first = true;
      if (b.inside(within) && layout.free(b)) return o;
    }
  }
  return first;
}

}  // namespace kestrin
