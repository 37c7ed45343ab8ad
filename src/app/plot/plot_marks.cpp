// SPDX-License-Identifier: MIT
#include "app/plot/plot_marks.h"

#include <algorithm>
#include <cmath>

namespace kestrin {
namespace {

constexpr double kListFont = 12, kListRow = 18;

// `n` counts from 0 and must lie within warnings.all; the reader sees n + 1, in the triangle and
// in its title. The warning's text goes through svg_text because it is put into markup.
void one_badge(Svg& svg, double cx, double cy, int n, const NumberedWarnings& warnings) {
  const FileWarning& w = warnings.all[static_cast<std::size_t>(n)];
  svg.out += "<g class=\"warning\"><title>warning " + std::to_string(n + 1) + ": " +
             warning_where(w) + ": " + svg_text(w.text) + "</title>";
  svg.out += "<path d=\"M" + px(cx) + " " + px(cy - 8) + " L" + px(cx + 9) + " " + px(cy + 8) +
             " L" + px(cx - 9) + " " + px(cy + 8) + " Z\" fill=\"" + kWarnColour +
             "\" stroke=\"#7a5c00\" stroke-width=\"1\"/>";
  svg.out += "<text x=\"" + px(cx) + "\" y=\"" + px(cy + 6.5) +
             "\" font-size=\"10\" font-weight=\"bold\" text-anchor=\"middle\">" +
             std::to_string(n + 1) + "</text></g>\n";
}

// The rows of the listed warnings, each wrapped to the width.
std::vector<std::vector<std::string>> listed_rows(const NumberedWarnings& warnings, double width) {
  // The estimated text width is the same for every character, so a width in pixels converts to a
  // count of characters: at 12 pixels one takes 7.44, and 744 pixels hold 100. The floor of 20
  // keeps a narrow page from wrapping to almost nothing.
  auto columns = static_cast<std::size_t>(std::max(20.0, width / text_width("x", kListFont)));
  std::vector<std::vector<std::string>> rows;
  // One group of rows for each warning, in the order of warnings.all, so a group's index is also
  // its badge's number less one.
  for (std::size_t n = 0; n < warnings.all.size(); ++n) {
    const std::string& tube = warnings.tube_of[n];
    rows.push_back(wrapped((tube.empty() ? "" : tube + ": ") + warning_where(warnings.all[n]) +
                               ": " + svg_text(warnings.all[n].text),
                           columns));
  }
  return rows;
}

}  // namespace

std::string warning_where(const FileWarning& w) {
  // Tested before the sign of the point, so that this special value is not shown as a point
  // number.
  if (w.point == kEveryPoint) return "points 1-8";
  if (w.point > 0) return "point " + std::to_string(w.point);
  return "line " + std::to_string(w.place.line) + ", field " + std::to_string(w.place.field);
}

void warning_badges(Svg& svg, Layout& layout, double x, double y, const std::vector<int>& numbers,
                    const NumberedWarnings& warnings) {
  if (numbers.empty()) return;
  double width = kBadgeWidth * static_cast<double>(numbers.size());
  // The row is centred on x: two badges lie half a badge width to either side of it. The whole row
  // is then taken as one box, without asking whether it is free; finding a free place is left to
  // the caller.
  double first = x - width / 2 + kBadgeWidth / 2;
  for (std::size_t k = 0; k < numbers.size(); ++k)
    one_badge(svg, first + kBadgeWidth * static_cast<double>(k), y, numbers[k], warnings);
  layout.take({x - width / 2, y - kBadgeHeight / 2, x + width / 2, y + kBadgeHeight / 2});
}

void warning_badges_beside(Svg& svg, Layout& layout, double x, double y, const Box& within,
                           const std::vector<int>& numbers, const NumberedWarnings& warnings) {
  if (numbers.empty()) return;
  double width = kBadgeWidth * static_cast<double>(numbers.size());
  // `found` is deliberately not needed here: with no free place the offset is that of the first
  // candidate, and the badges are drawn there, so a warning does not vanish from a crowded plot.
  Offset o = free_place(layout, x, y, width, kBadgeHeight, within, 6);
  warning_badges(svg, layout, x + o.dx, y + o.dy, numbers, warnings);
}

// Breaks at blanks and counts characters as shown, so an entity such as "&amp;" counts as one.
// With 10 columns "point 3: too low" gives "point 3:" and "too low", since adding "too" would make
// 12. A word longer than a row stays whole on a row of its own, and empty text gives one empty
// row.
std::vector<std::string> wrapped(const std::string& escaped, std::size_t columns) {
  std::vector<std::string> rows;
  std::string row;
  std::size_t start = 0;
  while (start <= escaped.size()) {
    std::size_t blank = escaped.find(' ', start);
    std::string word = escaped.substr(start, blank == std::string::npos ? blank : blank - start);
    if (!row.empty() && shown_characters(row) + 1 + shown_characters(word) > columns) {
      rows.push_back(row);
      row.clear();
    }
    row += (row.empty() ? "" : " ") + word;
    if (blank == std::string::npos) break;
    start = blank + 1;
  }
  rows.push_back(row);
  return rows;
}

double warning_list_height(const NumberedWarnings& warnings, double width) {
  if (warnings.all.empty()) return 0;
  double rows = 0;
  for (const auto& r : listed_rows(warnings, width)) rows += static_cast<double>(r.size());
  // 22 pixels for the heading and 18 for each row: three rows come to 76.
  return 22 + kListRow * rows;
}

void warning_list(Svg& svg, Layout& layout, double left, double top, double width,
                  const NumberedWarnings& warnings) {
  if (warnings.all.empty()) return;
  layout.text(svg, left, top, 13, Anchor::start, "warnings", "font-weight=\"bold\"", true);
  double y = top + 20;
  // The texts start 26 pixels in, to the right of the badges, and have that much less room to wrap
  // in.
  std::vector<std::vector<std::string>> rows = listed_rows(warnings, width - 26);
  for (std::size_t n = 0; n < rows.size(); ++n) {
    // Drawn before y moves on, so the badge stands beside the first row of its warning.
    warning_badges(svg, layout, left + 10, y - 4, {static_cast<int>(n)}, warnings);
    for (const std::string& piece : rows[n]) {
      layout.text(svg, left + 26, y, kListFont, Anchor::start, piece);
      y += kListRow;
    }
  }
}

double legend_rows(Svg& svg, Layout& layout, double left, double right, double y,
                   const std::vector<LegendEntry>& entries) {
  constexpr double kSample = 28, kGap = 6, kSpacing = 18, kFont = 12;
  double x = left;
  svg.out += "<g class=\"legend\">\n";
  for (const LegendEntry& e : entries) {
    double width = kSample + kGap + text_width(e.text, kFont);
    // The first entry of a row is drawn there even when it is too wide; breaking before it would
    // only leave an empty row.
    if (x > left && x + width > right) {
      x = left;
      y += 18;
    }
    if (e.ends) {
      // The filled start and the open end of a segment.
      svg.circle(x + 7, y - 4, 3.5,
                 "fill=\"" + e.colour + "\" stroke=\"" + e.colour + "\" stroke-width=\"1.5\"");
      svg.circle(x + 21, y - 4, 3.5,
                 "fill=\"#fff\" stroke=\"" + e.colour + "\" stroke-width=\"1.5\"");
    } else {
      svg.line(x, y - 4, x + kSample, y - 4,
               "stroke=\"" + e.colour + "\" stroke-width=\"2\"" +
                   (e.dashed ? " stroke-dasharray=\"7 3\"" : ""));
      if (e.marked) svg.circle(x + kSample / 2, y - 4, 3.5, "fill=\"" + e.colour + "\"");
    }
    // The sample is taken as well as the text, so that labels placed later keep clear of both.
    layout.take({x, y - 8, x + kSample, y});
    layout.text(svg, x + kSample + kGap, y, kFont, Anchor::start, e.text);
    x += width + kSpacing;
  }
  svg.out += "</g>\n";
  // The base line for whatever follows, one row below the last.
  return y + 18;
}

}  // namespace kestrin

namespace kestrin {

// Each label placed takes its box, so earlier ones in the list get the better places. The elements
// need to be drawn and taken beforehand for the labels to avoid them.
void place_labels(Svg& svg, Layout& layout, const std::vector<PendingLabel>& labels,
                  const NumberedWarnings& warnings) {
  constexpr double kNumberFont = 10;
  // Numbers first: they belong next to their point; a triangle can stand
  // a little farther off.
  for (const PendingLabel& l : labels) {
    if (!l.warnings.empty()) continue;
    // 1.02 is the ascent of 0.8 and the descent of 0.22 that text_box reckons with, so the place
    // searched for is as high as the box taken later.
    double width = text_width(l.text, kNumberFont), height = 1.02 * kNumberFont;
    double x = l.x, y = l.y;
    Offset o = free_place(layout, x, y, width, height, l.within, 2);
    for (std::size_t k = 0; !o.found && k < l.elsewhere.size(); ++k) {
      Offset there = free_place(layout, l.elsewhere[k].first, l.elsewhere[k].second, width, height,
                                l.within, 2);
      // An offset is relative to the point it was searched from, so x and y must change together
      // with it.
      if (there.found) o = there, x = l.elsewhere[k].first, y = l.elsewhere[k].second;
    }
    // With no free place an optional label is left out; any other is drawn at the first candidate
    // beside its own point, even over something else.
    if (!o.found && l.optional) continue;
    // Turns the centre of the label into its base line: (0.8 - 0.22) / 2 = 0.29 of the font size
    // lower. The box taken then matches the one found free.
    layout.text(svg, x + o.dx, y + o.dy + 0.29 * kNumberFont, kNumberFont, Anchor::middle, l.text,
                "class=\"" + l.kind + "\" fill=\"" + l.colour + "\"");
  }
  for (const PendingLabel& l : labels)
    if (!l.warnings.empty())
      warning_badges_beside(svg, layout, l.x, l.y, l.within, l.warnings, warnings);
}

}  // namespace kestrin
