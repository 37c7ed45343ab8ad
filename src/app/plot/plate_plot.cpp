// SPDX-License-Identifier: MIT
// The page of the plate characteristics: the heading with each tube's
// figures and its model's parameters, the legend, one panel a tube, the
// warnings of --check listed at the foot.
#include "app/plot/plate_plot.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "app/plot/plate_curves.h"
#include "app/plot/plot_page.h"
#include "app/tube_check/tube_checks.h"
#include "app/tube_check/tube_points.h"

namespace kestrin {
namespace {

// Two tubes are drawn to the same scales where their plate voltages and
// currents are within this share of each other.
constexpr double kSameScale = 0.5;
constexpr double kPanelHeight = 440;

// A parameter with the digits it carries: three or four significant.
std::string parameter_text(double v) {
  char text[32];
  double magnitude = std::fabs(v);
  // Decimals follow the magnitude: none from 100 up, one from 10, two from 1 and three below that,
  // so 1460 reads "1460", 96.2 reads "96.2", 1.4 reads "1.40" and 0.05 reads "0.050".
  int decimals = magnitude >= 100 ? 0 : magnitude >= 10 ? 1 : magnitude >= 1 ? 2 : 3;
  auto end = std::to_chars(text, text + sizeof text, v, std::chars_format::fixed, decimals).ptr;
  return std::string(text, end);
}

std::string model_text(const PlateTube& t, bool named) {
  const tube_model::KorenParameters& k = t.law;
  return (named ? svg_text(t.points.plotted->tube.tube_name, 24) + ": " : std::string()) +
         "model by Koren\u2019s law: \u00b5 = " + parameter_text(k.mu) +
         ", Ex = " + parameter_text(k.ex) + ", Kg1 = " + parameter_text(k.kg1) +
         ", Kp = " + parameter_text(k.kp) + ", Kvb = " + parameter_text(k.kvb) + " V\u00b2";
}

std::vector<LegendEntry> legend_of(const std::vector<PlateTube>& tubes) {
  std::vector<LegendEntry> entries;
  // The line styles in grey: each tube's curves are in its own colour.
  const char* colour = tubes.size() > 1 ? "#555" : kCurveColours[0][0];
  entries.push_back({colour, false, false, false, "the model where measured"});
  entries.push_back({colour, true, false, false, "the model, extrapolated"});
  // Two entries for each tube, the lower measured plate voltage first. The colour goes by the
  // tube's index and the voltage's position, and the name is put in front only when two tubes
  // share the legend.
  for (const PlateTube& t : tubes)
    for (int c = 0; c < 2; ++c) {
      const TubeFile& f = t.points.plotted->tube;
      std::string volts =
          plot_number_text(c == 0 ? f.plate_voltage_low : f.plate_voltage_high) + " V";
      entries.push_back({kCurveColours[t.points.index][c], false, true, false,
                         (tubes.size() > 1 ? svg_text(f.tube_name, 9) + " " : std::string()) +
                             "typed at " + volts});
    }
  entries.push_back({"#b91c1c", false, false, false, "maximum plate dissipation"});
  return entries;
}

// Compares the first two tubes; with fewer there is nothing to differ from. Both quantities must
// pass: plate voltages reaching 300 and 500 V do, since 300 is at least 0.5 * 500 = 250, while 200
// and 500 V do not, whatever the currents are.
bool same_scales(const std::vector<PlateTube>& tubes) {
  if (tubes.size() < 2) return true;
  PlateRanges a = plate_ranges(tubes[0].points), b = plate_ranges(tubes[1].points);
  return std::min(a.plate_voltage_high, b.plate_voltage_high) >=
             kSameScale * std::max(a.plate_voltage_high, b.plate_voltage_high) &&
         std::min(a.plate_current_high, b.plate_current_high) >=
             kSameScale * std::max(a.plate_current_high, b.plate_current_high);
}

// Draws one tube's panel between the two edges and returns the pixel of its lower edge, from which
// the page height is worked out. Labels are only collected in `labels`; the caller places them
// later.
double draw_column(Svg& svg, Layout& layout, const PlateTube& t, PlateRanges r, double left_edge,
                   double right_edge, double top, std::vector<PendingLabel>& labels, bool named) {
  // The pixels run from bottom to top because SVG's y grows downwards: zero current lies at top +
  // kPanelHeight.
  Axis y = nice_axis(0, r.plate_current_high, top + kPanelHeight, top,
                     unit_for(r.plate_current_high, "A"));
  // The left margin depends on the current axis, so that axis has to exist before the voltage axis
  // can be given its pixels.
  double left = left_edge + left_margin(y), right = right_edge - 30;
  Axis x = nice_horizontal_axis(0, r.plate_voltage_high, left, right, {"V", 1}, kTickFont);
  // The index keeps the ids of two panels in one document apart: "plate0" and "plate1".
  std::string id = "plate";
  id += std::to_string(t.points.index);
  Panel panel{{left, top, right, top + kPanelHeight}, x, y, id};
  std::string name = named ? svg_text(t.points.plotted->tube.tube_name, 24) + ": " : "";
  std::vector<double> steps = curve_grid_voltages(t.points);
  // The curves are evenly spaced, so the first two give the step; a single curve has no second
  // element to read and gets no step text. Rounding keeps the binary residue of the subtraction
  // out of the heading.
  std::string step = steps.size() > 1 ? " (grid voltage in steps of " +
                                            value_text(rounded_to(steps[1] - steps[0], 4)) + " V)"
                                      : "";
  std::string heading = name + "plate current against plate voltage" + step;
  // A heading estimated wider than the panel drops the plate voltage and the step but keeps the
  // tube's name.
  if (text_width(heading, kTitleFont, true) > right - left) heading = name + "plate current";
  draw_panel(svg, layout, panel, "plate voltage " + subscripted("E", "b", " (V)"),
             "plate current " + subscripted("I", "b", " (" + y.unit.name + ")"), heading);
  draw_plate_curves(svg, layout, panel, t, labels);
  // Closes the panel's group, which has to stay open until the curves are in it.
  svg.out += "</g>\n";
  return panel.area.y1;
}

}  // namespace

// Needs at least one tube, as views[0] is read unconditionally, and a law for each tube at the
// same position.
std::string plate_plot_svg(const std::vector<PlottedTube>& tubes,
                           const std::vector<tube_model::KorenParameters>& laws) {
  NumberedWarnings warnings = numbered_warnings(tubes);
  const bool two = tubes.size() > 1;
  std::vector<PlateTube> views;
  std::size_t first = 0;
  for (std::size_t k = 0; k < tubes.size(); ++k) {
    views.push_back({transfer_tube(tubes[k], static_cast<int>(k), first, two), laws[k]});
    // Counts the warnings of the tubes before this one: with 3 on the first tube, the second is
    // handed 3 as the index where its own begin.
    first += tubes[k].warnings.size();
  }
  const double width = two ? kWideWidth : kPageWidth;
  Svg svg;
  // The page's height is known only after the panels are drawn, and Layout::free refuses boxes
  // outside the page, so the layout gets a practically endless one. The real height goes to
  // page_document below.
  Layout layout{{0, 0, width, 1e9}, {}};
  double y =
      page_heading(svg, layout, tubes, warnings, "plate characteristics", "plate characteristics");
  for (const PlateTube& t : views) {
    layout.text(svg, kPageLeft, y - 4, 12, Anchor::start, model_text(t, two), "fill=\"#333\"");
    y += 18;
  }
  y = legend_rows(svg, layout, kPageLeft, width - 40, y + 8, legend_of(views));
  PlateRanges shared = plate_ranges(views[0].points);
  if (two && same_scales(views)) {
    PlateRanges other = plate_ranges(views[1].points);
    // The larger reach of each quantity serves both panels, so equal distances mean equal volts
    // and amperes and the curves can be compared by eye.
    shared = {std::max(shared.plate_voltage_high, other.plate_voltage_high),
              std::max(shared.plate_current_high, other.plate_current_high)};
  }
  std::vector<PendingLabel> labels;
  double bottom = 0;
  for (std::size_t k = 0; k < views.size(); ++k) {
    double column = width / static_cast<double>(views.size());
    // Two tubes too unlike for one scale each keep their own ranges; a single tube's `shared` is
    // already its own.
    PlateRanges r = two && !same_scales(views) ? plate_ranges(views[k].points) : shared;
    bottom =
        std::max(bottom, draw_column(svg, layout, views[k], r, column * static_cast<double>(k),
                                     column * static_cast<double>(k + 1), y + 22, labels, two));
  }
  // Waits until both panels are drawn, so that a label avoids the marks and texts taken in either
  // of them.
  place_labels(svg, layout, labels, warnings);
  return page_document(svg, layout, warnings, width, bottom + kBelowPanel + 20,
                       page_title(tubes, "plate characteristics"));
}

}  // namespace kestrin
