// SPDX-License-Identifier: MIT
#include "app/plot/transfer_plot.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "app/tube_check/tube_checks.h"
#include "app/tube_check/tube_points.h"
#include "console/numbers/number_text.h"

namespace kestrin {
namespace {

// The fields of a segment's line that hold each curve's values.
struct CurveFields {
  // Field numbers count from 1, as FileWarning's place does.
  int slope, intercept, current, change;
};
// The low plate voltage's fields come first, then the high one's. Fields 1 and 2, the plate
// currents at the start and the end, belong to both curves and are handled in draw_segment.
constexpr CurveFields kFields[2] = {{3, 5, 7, 8}, {4, 6, 9, 10}};

std::string single_text(float value) {
  return std::string(
      record_number_text(number_text(static_cast<double>(value), NumberKind::single_precision)));
}

// A value of the table, or the sum of two, or a line's value at a point: at
// the table's four decimals, rounded to nearest, so no double noise shows.
std::string table_text(double value) {
  // A sum such as 0.1 + 0.2, which a double holds as 0.30000000000000004, is brought to 0.3 before
  // it is written.
  return value_text(rounded_to(value, 4));
}

// The tube's warnings on the given line and fields (those named by a point
// are marked at their point instead).
std::vector<int> warnings_at(const TransferTube& t, const NumberedWarnings& w, int line,
                             std::initializer_list<int> fields) {
  std::vector<int> found;
  // The numbers found are indices into the whole list, and the tube's own run starts at
  // first_warning. A start that doesn't match the order of numbered_warnings would mark this tube
  // with another's warnings.
  for (std::size_t n = t.first_warning; n < t.first_warning + t.plotted->warnings.size(); ++n)
    if (w.all[n].point == 0 && w.all[n].place.line == line &&
        std::find(fields.begin(), fields.end(), w.all[n].place.field) != fields.end())
      found.push_back(static_cast<int>(n));
  return found;
}

// The tube's warnings named by point j + 1, on the grid-current panel or not.
std::vector<int> point_warnings(const TransferTube& t, const NumberedWarnings& w, int j, int c,
                                bool grid_current) {
  std::vector<int> found;
  for (std::size_t n = t.first_warning; n < t.first_warning + t.plotted->warnings.size(); ++n) {
    const FileWarning& f = w.all[n];
    if (f.point != j + 1 || (f.value == PointValue::grid_current) != grid_current) continue;
    // A warning with a negative plate names neither curve; it is counted to the low one, so that
    // it is marked once and not on both.
    if ((f.plate < 0 ? 0 : f.plate) == c) found.push_back(static_cast<int>(n));
  }
  return found;
}

std::string volts_of(const TransferTube& t, int c) {
  const TubeFile& f = t.plotted->tube;
  // The tube's name is added if the `named` flag is set, to tell the curves of two tubes apart.
  return single_text(c == 0 ? f.plate_voltage_low : f.plate_voltage_high) + " V" +
         (t.named ? " (" + svg_text(f.tube_name) + ")" : std::string());
}

// `e` is the end of a segment, 0 for its start and 1 for its end, here and in end_grid_voltage.
float plate_current_at(const TubeFile& f, int i, int e) {
  return e == 0 ? f.segments[i].plate_current_start : f.segments[i].plate_current_end;
}

std::string segment_title(const TransferTube& t, int c, int i) {
  const TubeFileSegment& s = t.plotted->tube.segments[i];
  // The row holds the low curve's slope and intercept directly; the high curve's come from
  // slope_high and intercept_high. transfer_tube chooses the same way, so the title states the
  // line that is drawn.
  double slope = c == 0 ? s.row.slope_low : slope_high(s);
  double intercept = c == 0 ? s.row.intercept_low : intercept_high(s);
  return "segment " + std::to_string(i + 1) + " at " + volts_of(t, c) + ": plate current " +
         single_text(s.plate_current_start) + " A to " + single_text(s.plate_current_end) +
         " A, grid voltage " + table_text(t.end_grid_voltage[c][i][0]) + " V to " +
         table_text(t.end_grid_voltage[c][i][1]) + " V (slope " + table_text(slope) + " V/A, " +
         table_text(intercept) + " V at 0 A)";
}

// Appends in painting order: the warning band, the line over it, then the circles of the two ends.
// Triangles and point numbers are only noted in `labels`, since a free place for them can be found
// only once all curves and marks are drawn.
void draw_segment(Svg& svg, Layout& layout, const Panel& p, const TransferTube& t, int c, int i,
                  const NumberedWarnings& w, std::vector<PendingLabel>& labels) {
  const TubeFile& f = t.plotted->tube;
  const char* colour = kCurveColours[t.index][c];
  double x[2], y[2];
  for (int e = 0; e < 2; ++e) {
    x[e] = p.x.at(t.end_grid_voltage[c][i][e]);
    y[e] = p.y.at(static_cast<double>(plate_current_at(f, i, e)));
  }
  std::string d = "M";
  d += px(x[0]) + " " + px(y[0]) + " L" + px(x[1]) + " " + px(y[1]);
  int line = kFirstSegmentLine + i;
  // A warning about the slope or the intercept concerns the whole line, so the segment gets a band
  // 10 wide under its line of 2, and the triangles are to go beside its middle.
  std::vector<int> marked = warnings_at(t, w, line, {kFields[c].slope, kFields[c].intercept});
  if (!marked.empty()) {
    svg.out += "<path d=\"" + d + "\" stroke=\"" + kWarnColour +
               "\" stroke-opacity=\"0.55\" stroke-width=\"10\" stroke-linecap=\"round\" "
               "fill=\"none\"/>\n";
    labels.push_back({(x[0] + x[1]) / 2, (y[0] + y[1]) / 2, p.area, marked, "", ""});
  }
  svg.out += "<path class=\"segment\" d=\"" + d + "\" stroke=\"" + colour +
             "\" stroke-width=\"2\" fill=\"none\"" +
             (t.index == 0 ? "" : " stroke-dasharray=\"7 3\"") + "><title>" +
             segment_title(t, c, i) + "</title></path>\n";
  // The two ends; where the next segment starts elsewhere, both show.
  for (int e = 0; e < 2; ++e) {
    // Segment i runs from point i + 1 to point i + 2, counted from 1: the third segment (i = 2)
    // joins points 3 and 4.
    int point = i + 1 + e;
    svg.circle(x[e], y[e], 3.5,
               "fill=\"" + std::string(e == 0 ? colour : "#fff") + "\" stroke=\"" + colour +
                   "\" stroke-width=\"1.5\"",
               "point " + std::to_string(point) + ", segment " + std::to_string(i + 1) +
                   (e == 0 ? " start at " : " end at ") + volts_of(t, c) + ": plate current " +
                   single_text(plate_current_at(f, i, e)) + " A, grid voltage " +
                   table_text(t.end_grid_voltage[c][i][e]) + " V");
    // The circle reaches 3.5 plus half its stroke, 4.25 in all; 4.5 covers it.
    layout.take(Box{x[e], y[e], x[e], y[e]}.grown(4.5));
    // The points' numbers, beside the low plate voltage's curve.
    if (c == 0 && (e == 0 || i == kSegments - 1))
      labels.push_back({x[e], y[e], p.area, {}, std::to_string(point), colour});
  }
  // Warnings about the plate currents: at the end they name.
  if (c == 0)
    for (int e = 0; e < 2; ++e) {
      std::vector<int> at_end = warnings_at(t, w, line, {e + 1});
      if (!at_end.empty()) labels.push_back({x[e], y[e], p.area, at_end, "", ""});
    }
}

}  // namespace

TransferTube transfer_tube(const PlottedTube& plotted, int index, std::size_t first_warning,
                           bool named) {
  TransferTube t{};
  // A pointer, not a copy: `plotted` must outlive the result and must not move, for instance by
  // its vector growing.
  t.plotted = &plotted;
  t.index = index;
  t.first_warning = first_warning;
  t.named = named;
  const TubeFile& f = plotted.tube;
  for (int c = 0; c < 2; ++c)
    for (int i = 0; i < kSegments; ++i) {
      const TubeFileSegment& s = f.segments[i];
      double slope = c == 0 ? s.row.slope_low : slope_high(s);
      double intercept = c == 0 ? s.row.intercept_low : intercept_high(s);
      // Each segment's ends are worked out from its own slope and intercept, so the end of one and
      // the start of the next can differ. draw_segment then shows both circles apart.
      for (int e = 0; e < 2; ++e)
        t.end_grid_voltage[c][i][e] =
            slope * static_cast<double>(plate_current_at(f, i, e)) + intercept;
    }
  // As --check shows them.
  TubePoints p = typed_points(points_of(f));
  for (int c = 0; c < 2; ++c)
    for (int j = 0; j < kPoints; ++j) {
      t.grid_voltage[c][j] = p.grid_voltage[c][j];
      t.grid_current[c][j] = p.grid_current[c][j];
      // There is one point more than there are segments. The last point has no segment starting at
      // it, so it takes the last segment's adjusted current and adds the change to it: 0.01 with a
      // change of 0.002 gives 0.012.
      const TubeFileSegment& s = f.segments[std::min(j, kSegments - 1)];
      double adjusted = c == 0 ? s.row.adjusted_low : s.row.adjusted_high;
      if (j == kPoints - 1)
        adjusted += c == 0 ? s.row.adjusted_low_delta : s.row.adjusted_high_delta;
      t.adjusted_grid_current[c][j] = adjusted;
    }
  return t;
}

TransferRanges transfer_ranges(const std::vector<const TransferTube*>& tubes) {
  constexpr double kInfinity = std::numeric_limits<double>::infinity();
  // The grid voltages start inside out, so the first finite value sets both limits. The currents
  // start at 0, so zero stays within their ranges. If no grid voltage is finite, or there are no
  // tubes, low stays at infinity and high at minus infinity, and the caller has to allow for that.
  TransferRanges r{kInfinity, -kInfinity, 0, 0, 0, false};
  auto widen = [](double& low, double& high, double v) {
    // One infinite value would make the whole axis infinite, and NaN has no place on it, so both
    // are passed over.
    if (!std::isfinite(v)) return;
    low = std::min(low, v);
    high = std::max(high, v);
  };
  // Takes the low side of the plate currents, for which the result has no member: their range
  // starts at 0 and negative ones don't widen it.
  double unused = 0;
  for (const TransferTube* t : tubes) {
    for (int c = 0; c < 2; ++c) {
      for (int i = 0; i < kSegments; ++i)
        for (int e = 0; e < 2; ++e) {
          widen(r.grid_voltage_low, r.grid_voltage_high, t->end_grid_voltage[c][i][e]);
          widen(unused, r.plate_current_high,
                static_cast<double>(plate_current_at(t->plotted->tube, i, e)));
        }
      for (int j = 0; j < kPoints; ++j) {
        // These can differ from the segment ends above. The plate-current curves are drawn from
        // the ends and the grid-current curves from the points, so the range must hold both.
        widen(r.grid_voltage_low, r.grid_voltage_high, t->grid_voltage[c][j]);
        widen(r.grid_current_low, r.grid_current_high, t->grid_current[c][j]);
        // One nonzero value on either curve of any of the tubes is enough; the comparison is
        // exact, without a tolerance.
        if (t->grid_current[c][j] != 0) r.any_grid_current = true;
      }
    }
  }
  return r;
}

void draw_plate_current_curves(Svg& svg, Layout& layout, const Panel& panel,
                               const TransferTube& tube, const NumberedWarnings& warnings,
                               std::vector<PendingLabel>& labels) {
  for (int c = 0; c < 2; ++c) {
    for (int i = 0; i < kSegments; ++i)
      draw_segment(svg, layout, panel, tube, c, i, warnings, labels);
    for (int j = 0; j < kPoints; ++j) {
      std::vector<int> marked = point_warnings(tube, warnings, j, c, false);
      if (marked.empty()) continue;
      // Point j is the start of segment j, except the last, which is the end of the last segment.
      // Without the min, the last j would index past the segments.
      int i = std::min(j, kSegments - 1), e = j == kPoints - 1 ? 1 : 0;
      labels.push_back({panel.x.at(tube.end_grid_voltage[c][i][e]),
                        panel.y.at(static_cast<double>(plate_current_at(tube.plotted->tube, i, e))),
                        panel.area, marked, "", ""});
    }
  }
}

// One path joins all the points of a curve, unlike the plate-current curves with their separate
// segments. The circles follow the path so that they lie on top of it. The x and y of the points
// are kept for the warnings further down.
void draw_grid_current_curves(Svg& svg, Layout& layout, const Panel& panel,
                              const TransferTube& tube, const NumberedWarnings& warnings,
                              std::vector<PendingLabel>& labels) {
  for (int c = 0; c < 2; ++c) {
    const char* colour = kCurveColours[tube.index][c];
    std::string d;
    double x[kPoints], y[kPoints];
    for (int j = 0; j < kPoints; ++j) {
      x[j] = panel.x.at(tube.grid_voltage[c][j]);
      y[j] = panel.y.at(tube.grid_current[c][j]);
      d += (j == 0 ? "M" : " L") + px(x[j]) + " " + px(y[j]);
    }
    svg.out += "<path class=\"grid-current\" d=\"" + d + "\" stroke=\"" + colour +
               "\" stroke-width=\"2\" fill=\"none\"" +
               (tube.index == 0 ? "" : " stroke-dasharray=\"7 3\"") + "/>\n";
    for (int j = 0; j < kPoints; ++j) {
      svg.circle(x[j], y[j], 3.5, "class=\"grid-point\" fill=\"" + std::string(colour) + "\"",
                 "point " + std::to_string(j + 1) + " at " + volts_of(tube, c) + ": grid current " +
                     value_text(tube.grid_current[c][j]) + " A (adjusted " +
                     table_text(tube.adjusted_grid_current[c][j]) + " A), grid voltage " +
                     value_text(tube.grid_voltage[c][j]) + " V");
      layout.take(Box{x[j], y[j], x[j], y[j]}.grown(4.5));
    }
    // Warnings about the table's grid-current fields: at the point they start from.
    for (int i = 0; i < kSegments; ++i)
      for (int e = 0; e < 2; ++e) {
        // The field with the current is marked at the segment's first point, the field with the
        // change at the next point, hence x[i + e]. The index reaches kSegments, so the arrays
        // need one element more than there are segments.
        std::vector<int> marked = warnings_at(tube, warnings, kFirstSegmentLine + i,
                                              {e == 0 ? kFields[c].current : kFields[c].change});
        if (!marked.empty()) labels.push_back({x[i + e], y[i + e], panel.area, marked, "", ""});
      }
    for (int j = 0; j < kPoints; ++j) {
      // These name a point themselves; the warnings of the loop above name a line and a field. As
      // warnings_at skips whatever has a point, no warning is marked by both loops.
      std::vector<int> marked = point_warnings(tube, warnings, j, c, true);
      if (!marked.empty()) labels.push_back({x[j], y[j], panel.area, marked, "", ""});
    }
  }
}

void heading_warnings(Svg& svg, Layout& layout, const Panel& panel, double x,
                      const std::vector<const TransferTube*>& tubes,
                      const NumberedWarnings& warnings, HeadingWarnings which) {
  // Warnings of several tubes go into one row, tube after tube, so the numbers stay in rising
  // order if the tubes are given in the order they were numbered in.
  std::vector<int> marked;
  for (const TransferTube* t : tubes)
    for (std::size_t n = t->first_warning; n < t->first_warning + t->plotted->warnings.size();
         ++n) {
      const FileWarning& w = warnings.all[n];
      // A warning counts as one about grid current if it says so itself, or if it names no point
      // but a segment's line at field 7 or later. Those are the current and change fields of both
      // curves in kFields.
      bool grid_current = w.value == PointValue::grid_current ||
                          (w.point == 0 && w.place.line >= kFirstSegmentLine &&
                           w.place.line < kFirstSegmentLine + kSegments && w.place.field >= 7);
      bool line = w.point == kEveryPoint;
      // `every` takes all grid-current warnings as well as those about every point. The other
      // choices take those about every point alone, split by whether they concern grid current: a
      // warning at field 8 of a segment's line, with no point, is taken by `every` and by no
      // other.
      if (which == HeadingWarnings::every
              ? line || grid_current
              : line && grid_current == (which == HeadingWarnings::grid_current))
        marked.push_back(static_cast<int>(n));
    }
  // The row starts 10 right of x whatever its length: with x = 200 and three triangles the width
  // is 60 and the centre 240, so they reach from 210 to 270.
  double width = kBadgeWidth * static_cast<double>(marked.size());
  warning_badges(svg, layout, x + 10 + width / 2, panel.area.y0 - 14, marked, warnings);
}

}  // namespace kestrin
