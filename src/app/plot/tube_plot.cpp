// SPDX-License-Identifier: MIT
// The page of the transfer characteristic: the heading with the tube's
// figures, the legend, the panels (one column for tubes that share axes,
// one column each where they would not read on shared ones), the warnings
// listed at the foot.
#include "app/plot/tube_plot.h"

#include <algorithm>
#include <cmath>

#include "app/plot/plot_page.h"
#include "app/plot/transfer_plot.h"
#include "app/tube_check/tube_checks.h"
#include "app/tube_check/tube_points.h"

namespace kestrin {
namespace {

// Tubes share axes where their plate currents are of a size, their grid
// voltages overlap over at least half of the narrower range, and neither
// range is a small part of the other: a re-entry with a slip still shares
// them with the old file, a small-signal triode beside a power one does not.
constexpr double kShareCurrent = 0.3, kShareOverlap = 0.5, kShareSpan = 0.1;

bool share_axes(const std::vector<TransferTube>& views) {
  if (views.size() < 2) return true;
  TransferRanges a = transfer_ranges({&views[0]}), b = transfer_ranges({&views[1]});
  double larger_current = std::max(a.plate_current_high, b.plate_current_high);
  if (std::min(a.plate_current_high, b.plate_current_high) < kShareCurrent * larger_current)
    return false;
  double span_a = a.grid_voltage_high - a.grid_voltage_low;
  double span_b = b.grid_voltage_high - b.grid_voltage_low;
  double overlap = std::min(a.grid_voltage_high, b.grid_voltage_high) -
                   std::max(a.grid_voltage_low, b.grid_voltage_low);
  return overlap >= kShareOverlap * std::min(span_a, span_b) &&
         std::min(span_a, span_b) >= kShareSpan * std::max(span_a, span_b);
}

// "3 mA and 100 mA": a value of each tube in the unit that suits it.
std::string both_values(double a, double b, const char* base) {
  auto one = [&](double v) {
    Unit u = unit_for(v, base);
    return value_text(rounded_to(v * u.scale, 2)) + " " + u.name;
  };
  return one(a) + " and " + one(b);
}

std::string separate_note(const std::vector<TransferTube>& views) {
  TransferRanges a = transfer_ranges({&views[0]}), b = transfer_ranges({&views[1]});
  return "each on axes of its own, so that both read: the plate currents reach " +
         both_values(a.plate_current_high, b.plate_current_high, "A") +
         ", the grid voltages span " +
         both_values(a.grid_voltage_high - a.grid_voltage_low,
                     b.grid_voltage_high - b.grid_voltage_low, "V");
}

// The first of the headings that leaves room for a few warning marks
// beside it in a panel of the given width.
std::string fitting(std::initializer_list<std::string> headings, double width) {
  for (const std::string& h : headings)
    if (text_width(h, kTitleFont, true) + 4 * kBadgeWidth <= width) return h;
  return *std::prev(headings.end());
}

struct Column {
  double left, right;  // of the whole column, margins included
  std::vector<const TransferTube*> tubes;
};

// Draws one column's panels and curves; gives the bottom of the last.
double draw_column(Svg& svg, Layout& layout, const Column& column, double top, bool grid_panel,
                   const NumberedWarnings& warnings, std::vector<PendingLabel>& labels,
                   int number) {
  TransferRanges r = transfer_ranges(column.tubes);
  const double upper_height = 380, lower_height = 200;
  Axis y1 = nice_axis(0, r.plate_current_high, top + upper_height, top,
                      unit_for(r.plate_current_high, "A"));
  double lower_top = top + upper_height + kBelowPanel + 32;
  double largest = std::max(std::fabs(r.grid_current_low), std::fabs(r.grid_current_high));
  Axis y2 = nice_axis(r.grid_current_low, r.grid_current_high, lower_top + lower_height, lower_top,
                      unit_for(largest, "A"));
  double left = column.left + std::max(left_margin(y1), grid_panel ? left_margin(y2) : 0.0);
  double right = column.right - 30;
  Axis x = nice_horizontal_axis(r.grid_voltage_low, r.grid_voltage_high, left, right, {"V", 1},
                                kTickFont);
  std::string prefix = column.tubes.size() == 1 && column.tubes[0]->named
                           ? svg_text(column.tubes[0]->plotted->tube.tube_name, 24) + ": "
                           : "";
  std::string id = "c";
  id += std::to_string(number);
  const std::string eg = "grid voltage " + subscripted("E", "g", " (V)");
  Panel upper{{left, top, right, top + upper_height}, x, y1, id + "plate"};
  const std::string plate = prefix + "plate current against grid voltage";
  double heading_end = draw_panel(
      svg, layout, upper, eg, "plate current " + subscripted("I", "b", " (" + y1.unit.name + ")"),
      fitting({plate + (grid_panel ? "" : " (no grid current typed)"),
               prefix + "plate current" + (grid_panel ? "" : " (no grid current)"),
               prefix + "plate current"},
              right - left));
  for (const TransferTube* t : column.tubes)
    draw_plate_current_curves(svg, layout, upper, *t, warnings, labels);
  svg.out += "</g>\n";
  heading_warnings(svg, layout, upper, heading_end, column.tubes, warnings,
                   grid_panel ? HeadingWarnings::plate_current : HeadingWarnings::every);
  if (!grid_panel) return upper.area.y1;
  Panel lower{{left, lower_top, right, lower_top + lower_height}, x, y2, id + "grid"};
  heading_end = draw_panel(
      svg, layout, lower, eg, "grid current " + subscripted("I", "g", " (" + y2.unit.name + ")"),
      fitting({prefix + "grid current against grid voltage", prefix + "grid current"},
              right - left));
  for (const TransferTube* t : column.tubes)
    draw_grid_current_curves(svg, layout, lower, *t, warnings, labels);
  svg.out += "</g>\n";
  heading_warnings(svg, layout, lower, heading_end, column.tubes, warnings,
                   HeadingWarnings::grid_current);
  return lower.area.y1;
}

std::vector<LegendEntry> legend_of(const std::vector<TransferTube>& views) {
  std::vector<LegendEntry> entries;
  for (const TransferTube& v : views)
    for (int c = 0; c < 2; ++c) {
      const TubeFile& f = v.plotted->tube;
      std::string volts =
          plot_number_text(c == 0 ? f.plate_voltage_low : f.plate_voltage_high) + " V";
      entries.push_back({kCurveColours[v.index][c], v.index == 1, true, false,
                         v.named ? svg_text(f.tube_name, 9) + " " + volts
                                 : subscripted("E", "b", " = " + volts)});
    }
  entries.push_back({"#444", false, false, true, "segment start, end"});
  return entries;
}

}  // namespace

std::string tube_plot_svg(const TubeFile& tube, const std::vector<FileWarning>& warnings) {
  return tube_plot_svg({PlottedTube{tube, warnings, ""}});
}

std::string tube_plot_svg(const std::vector<PlottedTube>& tubes) {
  NumberedWarnings warnings = numbered_warnings(tubes);
  const bool two = tubes.size() > 1;
  std::vector<TransferTube> views;
  std::size_t first = 0;
  for (std::size_t k = 0; k < tubes.size(); ++k) {
    views.push_back(transfer_tube(tubes[k], static_cast<int>(k), first, two));
    first += tubes[k].warnings.size();
  }
  const bool shared = share_axes(views);
  const double width = shared ? kPageWidth : kWideWidth;
  Svg svg;
  Layout layout{{0, 0, width, 1e9}, {}};
  double y = page_heading(svg, layout, tubes, warnings, "transfer characteristic",
                          "transfer characteristics");
  y = legend_rows(svg, layout, kPageLeft, width - 40, y + 8, legend_of(views));
  if (!shared) {
    layout.text(svg, kPageLeft, y, 12, Anchor::start, separate_note(views), "fill=\"#333\"");
    y += 18;
  }
  std::vector<Column> columns;
  if (shared) {
    columns.push_back({0, width, {}});
    for (const TransferTube& v : views) columns.back().tubes.push_back(&v);
  } else {
    for (std::size_t k = 0; k < views.size(); ++k)
      columns.push_back({width / 2 * static_cast<double>(k),
                         width / 2 * static_cast<double>(k + 1),
                         {&views[k]}});
  }
  std::vector<PendingLabel> labels;
  double bottom = 0;
  for (std::size_t n = 0; n < columns.size(); ++n) {
    bool grid_panel = transfer_ranges(columns[n].tubes).any_grid_current;
    bottom = std::max(bottom, draw_column(svg, layout, columns[n], y + 22, grid_panel, warnings,
                                          labels, static_cast<int>(n)));
  }
  place_labels(svg, layout, labels, warnings);
  return page_document(svg, layout, warnings, width, bottom + kBelowPanel + 20,
                       page_title(tubes, "transfer characteristic"));
}

}  // namespace kestrin
