// SPDX-License-Identifier: MIT
// The marks a plot puts beside its curves: the numbered warning triangles,
// the list of the warnings at the foot, and the legend's entries.
#pragma once

#include <string>
#include <vector>

#include "app/plot/plot_layout.h"
#include "app/tube/tube_file_reader.h"

namespace kestrin {

constexpr const char* kWarnColour = "#e0a800";

// Every warning of the plotted tubes, numbered through from 1.
struct NumberedWarnings {
  std::vector<FileWarning> all;
  std::vector<std::string> tube_of;  // the file's name, for two tubes; else empty
};

// The place a warning names: "point 3", "points 1-8", "line 9, field 3".
std::string warning_where(const FileWarning& w);

// A row of triangles, one per warning number (index into `warnings.all`),
// centred at (x, y); takes its box.
constexpr double kBadgeWidth = 20, kBadgeHeight = 18;
void warning_badges(Svg& svg, Layout& layout, double x, double y, const std::vector<int>& numbers,
                    const NumberedWarnings& warnings);

// The same beside a point, where no other text or mark is.
void warning_badges_beside(Svg& svg, Layout& layout, double x, double y, const Box& within,
                           const std::vector<int>& numbers, const NumberedWarnings& warnings);

// Escaped SVG text cut into rows of at most `columns` characters at blanks.
std::vector<std::string> wrapped(const std::string& escaped, std::size_t columns);

// The height the list of warnings takes at the foot, and the list itself.
double warning_list_height(const NumberedWarnings& warnings, double width);
void warning_list(Svg& svg, Layout& layout, double left, double top, double width,
                  const NumberedWarnings& warnings);

// One entry of a legend: a line in `colour` (dashed or not, with a point's
// mark on it or not), or the two marks of a segment's ends; then the text.
struct LegendEntry {
  std::string colour;
  bool dashed;
  bool marked;
  bool ends;
  std::string text;  // escaped
};
// Lays the entries out in rows from `left` to `right` starting at base line
// `y`; gives the base line below the last row.
double legend_rows(Svg& svg, Layout& layout, double left, double right, double y,
                   const std::vector<LegendEntry>& entries);

}  // namespace kestrin

namespace kestrin {

// A label to be put beside a point once every curve and mark is drawn:
// warning triangles, or else a text (a point's number) in a colour.
struct PendingLabel {
  double x, y;
  Box within;
  std::vector<int> warnings;
  std::string text;
  std::string colour;
  std::string kind = "point-number";  // the text's class
  // Other places along what it names, tried in turn; with none of them free
  // an optional label is left out rather than drawn over another.
  std::vector<std::pair<double, double>> elsewhere = {};
  bool optional = false;
};
void place_labels(Svg& svg, Layout& layout, const std::vector<PendingLabel>& labels,
                  const NumberedWarnings& warnings);

}  // namespace kestrin
