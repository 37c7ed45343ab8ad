// SPDX-License-Identifier: MIT
#include "app/plot/svg_writer.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "console/screen/display_text.h"

namespace kestrin {

// Turns numbers and texts into SVG markup and appends it to Svg::out, so elements are painted in
// the order of the calls. Every coordinate and size passes through px. Texts are escaped
// beforehand, by svg_escaped or svg_text, because the drawing methods write what they get
// unchanged.
std::string px(double v) {
  // This must come before the clamp, which lets a NaN through.
  if (!std::isfinite(v)) v = 0;
  v = std::clamp(v, -100000.0, 100000.0);
  char text[32];
  auto end = std::to_chars(text, text + sizeof text, v, std::chars_format::fixed, 1).ptr;
  std::string s(text, end);
  // "12.0" becomes "12" while "12.5" stays. A value such as -0.04 is rounded to "-0.0", cut to
  // "-0" and given as "0".
  if (s.size() > 2 && s.compare(s.size() - 2, 2, ".0") == 0) s.resize(s.size() - 2);
  return s == "-0" ? "0" : s;
}

std::string svg_escaped(std::string_view utf8) {
  std::string out;
  // Going byte by byte is right for UTF-8: no byte of a longer sequence equals one of these five
  // characters.
  for (char c : utf8) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&apos;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string svg_text(std::string_view code_page_437, std::size_t limit) {
  // The limit applies before escaping, so an entity is not cut in two.
  return svg_escaped(code_page_437_utf8(code_page_437, limit));
}

// The second shift undoes the first: 0.3333em at 75% size is 0.25em of the full size. At 12 pixels
// that is 3 down, then 3 up.
std::string subscripted(const std::string& base, const char* sub, const std::string& rest) {
  return base + "<tspan font-size=\"75%\" dy=\"0.3333em\">" + sub +
         "</tspan><tspan dy=\"-0.25em\">" + rest + "</tspan>";
}

void Svg::text(double x, double y, double font_size, Anchor anchor, const std::string& escaped,
               const std::string& attributes) {
  out += "<text x=\"" + px(x) + "\" y=\"" + px(y) + "\" font-size=\"" + px(font_size) + "\"";
  if (anchor != Anchor::start)
    out += anchor == Anchor::middle ? " text-anchor=\"middle\"" : " text-anchor=\"end\"";
  if (!attributes.empty()) out += " " + attributes;
  out += ">" + escaped + "</text>\n";
}

void Svg::line(double x1, double y1, double x2, double y2, const std::string& attributes) {
  out += "<line x1=\"" + px(x1) + "\" y1=\"" + px(y1) + "\" x2=\"" + px(x2) + "\" y2=\"" + px(y2) +
         "\" " + attributes + "/>\n";
}

void Svg::circle(double cx, double cy, double r, const std::string& attributes,
                 const std::string& title) {
  out += "<circle cx=\"" + px(cx) + "\" cy=\"" + px(cy) + "\" r=\"" + px(r) + "\" " + attributes;
  out += title.empty() ? "/>\n" : "><title>" + title + "</title></circle>\n";
}

}  // namespace kestrin
