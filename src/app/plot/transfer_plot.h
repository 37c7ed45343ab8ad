// SPDX-License-Identifier: MIT
// The curves of the transfer characteristic. Above: each segment as the
// straight line the companion program will use, over its own plate-current
// range, so that a typing slip shows as a kink and a hand edit as ends that
// do not meet. Below: the grid current as it was typed, point by point (the
// table keeps it adjusted by Eg * Ib / Eb; that form stays in the tooltips).
#pragma once

#include <vector>

#include "app/plot/plot_marks.h"
#include "app/plot/plot_panel.h"
#include "app/plot/plotted_tube.h"

namespace kestrin {

// Low and high plate voltage, for the first tube and for a second one.
constexpr const char* kCurveColours[2][2] = {{"#1f4e9c", "#c2410c"}, {"#0f766e", "#a21caf"}};

struct TransferTube {
  const PlottedTube* plotted;
  int index;                  // 0 or 1: its colours and the second one dashed
  std::size_t first_warning;  // its first in the numbered warnings
  bool named;                 // beside another tube: tooltips name it
  // Both ends of every segment at both plate voltages: grid voltage, plate current.
  double end_grid_voltage[2][kSegments][2];
  // The points read back as --check shows them.
  double grid_voltage[2][kPoints];
  double grid_current[2][kPoints];
  double adjusted_grid_current[2][kPoints];
};

TransferTube transfer_tube(const PlottedTube& plotted, int index, std::size_t first_warning,
                           bool named);

// What a set of tubes spans, for the axes they share.
struct TransferRanges {
  double grid_voltage_low, grid_voltage_high;
  double plate_current_high;
  double grid_current_low, grid_current_high;
  bool any_grid_current;
};
TransferRanges transfer_ranges(const std::vector<const TransferTube*>& tubes);

// Each draws into the open group of its panel and leaves the labels to be
// placed once every mark is drawn.
void draw_plate_current_curves(Svg& svg, Layout& layout, const Panel& panel,
                               const TransferTube& tube, const NumberedWarnings& warnings,
                               std::vector<PendingLabel>& labels);
void draw_grid_current_curves(Svg& svg, Layout& layout, const Panel& panel,
                              const TransferTube& tube, const NumberedWarnings& warnings,
                              std::vector<PendingLabel>& labels);

// Warnings about a whole line of points by the heading of their panel (where
// the grid current has no panel, those about it too), from `x` on.
enum class HeadingWarnings { plate_current, grid_current, every };
void heading_warnings(Svg& svg, Layout& layout, const Panel& panel, double x,
                      const std::vector<const TransferTube*>& tubes,
                      const NumberedWarnings& warnings, HeadingWarnings which);

}  // namespace kestrin
