// SPDX-License-Identifier: MIT
// The few SVG elements the plots are drawn with, written as text. Every text
// element carries its own font size, so that a reader of the document (and
// the layout test) can tell the room it takes without resolving styles.
#pragma once

#include <string>
#include <string_view>

namespace kestrin {

// A coordinate in pixels with at most one decimal, kept within reach of any
// renderer (a wild value must not make the number itself unreadable).
std::string px(double v);

// Text for SVG character data and attribute values: a code page 437 text as
// the screens show it, with & < > " ' escaped; at most `limit` characters.
std::string svg_text(std::string_view code_page_437, std::size_t limit = std::string_view::npos);

// UTF-8 text (a file's name as the messages show it) for the same places:
// only & < > " ' escaped.
std::string svg_escaped(std::string_view utf8);

// base, then `sub` as a subscript, then `rest` on the base line again.
std::string subscripted(const std::string& base, const char* sub, const std::string& rest);

enum class Anchor { start, middle, end };

struct Svg {
  std::string out;

  // `escaped` is SVG character data; `attributes` more of them, or empty.
  void text(double x, double y, double font_size, Anchor anchor, const std::string& escaped,
            const std::string& attributes = "");
  void line(double x1, double y1, double x2, double y2, const std::string& attributes);
  void circle(double cx, double cy, double r, const std::string& attributes,
              const std::string& title = "");
};

}  // namespace kestrin
