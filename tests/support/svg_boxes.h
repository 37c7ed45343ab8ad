// SPDX-License-Identifier: MIT
// The room each text and mark of an SVG picture takes, read from the
// document alone: a text at a fixed advance per character of the font size
// it sets (turned with it where it is rotated), a circle by its radius, a
// warning triangle with its number as one mark. For the pictures --plot
// draws, which set x, y and font-size on every text.
#pragma once

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace kestrin::testing {

struct SvgBox {
  enum Kind { text, marker, badge } kind;
  double x0, y0, x1, y1;
  std::string what;  // the text, or the element, for messages

  bool overlaps(const SvgBox& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
};

inline std::string svg_attribute(const std::string& tag, const std::string& name) {
  std::size_t at = tag.find(" " + name + "=\"");
  if (at == std::string::npos) return "";
  at += name.size() + 3;
  return tag.substr(at, tag.find('"', at) - at);
}

inline double svg_number(const std::string& tag, const std::string& name) {
  return std::strtod(svg_attribute(tag, name).c_str(), nullptr);
}

// Characters as shown: markup left out, an entity or a UTF-8 sequence one.
inline std::string svg_shown_text(const std::string& content, std::size_t* count) {
  std::string shown;
  *count = 0;
  for (std::size_t i = 0; i < content.size(); ++i) {
    if (content[i] == '<') {
      i = content.find('>', i);
      continue;
    }
    if (content[i] == '&') i = content.find(';', i);
    shown += content[i];
    if ((static_cast<unsigned char>(content[i]) & 0xC0) != 0x80) ++*count;
  }
  return shown;
}

// Every text, circle and warning mark outside <title> and <defs>.
inline std::vector<SvgBox> svg_boxes(const std::string& svg, double advance) {
  constexpr double kAscent = 0.75, kDescent = 0.2;
  std::vector<SvgBox> boxes;
  for (std::size_t at = svg.find('<'); at != std::string::npos; at = svg.find('<', at + 1)) {
    std::size_t close = svg.find('>', at);
    std::string tag = svg.substr(at, close - at + 1);
    if (tag.rfind("<title", 0) == 0) {
      at = svg.find("</title>", at);
    } else if (tag.rfind("<g class=\"warning\"", 0) == 0) {
      // The triangle's corners: M x y L x y L x y Z.
      std::size_t d = svg.find(" d=\"M", at) + 5;
      double x[3], y[3];
      char* p = const_cast<char*>(svg.c_str()) + d;
      for (int k = 0; k < 3; ++k) {
        x[k] = std::strtod(p, &p);
        y[k] = std::strtod(p, &p);
        while (*p == ' ' || *p == 'L') ++p;
      }
      boxes.push_back({SvgBox::badge, std::fmin(x[1], x[2]), y[0], std::fmax(x[1], x[2]),
                       std::fmax(y[1], y[2]), "warning mark"});
      at = svg.find("</g>", at);
    } else if (tag.rfind("<circle", 0) == 0) {
      double cx = svg_number(tag, "cx"), cy = svg_number(tag, "cy");
      double r = svg_number(tag, "r") + 0.75;  // half the stroke
      boxes.push_back({SvgBox::marker, cx - r, cy - r, cx + r, cy + r, tag});
    } else if (tag.rfind("<text", 0) == 0) {
      std::size_t end = svg.find("</text>", close);
      std::size_t count;
      std::string shown = svg_shown_text(svg.substr(close + 1, end - close - 1), &count);
      double size = svg_number(tag, "font-size"), x = svg_number(tag, "x"),
             y = svg_number(tag, "y");
      if (!(size > 0)) shown = "a text without its own font size: " + shown;
      double width = advance * size * static_cast<double>(count);
      std::string anchor = svg_attribute(tag, "text-anchor");
      double left = anchor == "middle" ? x - width / 2 : anchor == "end" ? x - width : x;
      SvgBox b{SvgBox::text, left, y - kAscent * size, left + width, y + kDescent * size, shown};
      if (svg_attribute(tag, "transform").rfind("rotate(-90", 0) == 0)
        // A quarter turn to the left about (x, y).
        b = {SvgBox::text, x + (b.y0 - y), y - (b.x1 - x), x + (b.y1 - y), y - (b.x0 - x), shown};
      boxes.push_back(b);
      at = end;
    }
  }
  return boxes;
}

// The overlaps among the boxes (two markers may meet: points lie where they
// lie), and the boxes not inside the picture's width and height.
inline std::vector<std::string> svg_overlaps(const std::string& svg, double advance) {
  std::vector<SvgBox> boxes = svg_boxes(svg, advance);
  std::size_t head = svg.find("<svg ");
  std::string tag = svg.substr(head, svg.find('>', head) - head);
  double width = svg_number(tag, "width"), height = svg_number(tag, "height");
  std::vector<std::string> found;
  for (std::size_t a = 0; a < boxes.size(); ++a) {
    const SvgBox& p = boxes[a];
    if (p.what.rfind("a text without", 0) == 0) found.push_back(p.what);
    if (p.kind != SvgBox::marker && (p.x0 < 0 || p.y0 < 0 || p.x1 > width || p.y1 > height))
      found.push_back("outside the picture: " + p.what);
    for (std::size_t b = a + 1; b < boxes.size(); ++b) {
      const SvgBox& q = boxes[b];
      if (p.kind == SvgBox::marker && q.kind == SvgBox::marker) continue;
      if (p.overlaps(q)) found.push_back(p.what + "  OVER  " + q.what);
    }
  }
  return found;
}

}  // namespace kestrin::testing
