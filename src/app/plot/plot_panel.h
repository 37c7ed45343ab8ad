// SPDX-License-Identifier: MIT
// One panel of a plot: the frame, the grid and the zero lines, the ticks
// with their labels, the axis titles and the heading above it. Its curves
// are clipped to it, so that a wild value cannot paint the page.
#pragma once

#include <string>

#include "app/plot/plot_axis.h"
#include "app/plot/plot_layout.h"

namespace kestrin {

struct Panel {
  Box area;  // the plotting area inside the frame
  Axis x, y;
  std::string id;  // of its clip path
};

// The room left of a panel that its y labels and title need.
double left_margin(const Axis& y);
constexpr double kTickFont = 12, kTitleFont = 13;
// Below a panel: the x labels and the title.
constexpr double kBelowPanel = 48;

// Draws the panel, takes the boxes of its texts, and opens the group its
// curves are drawn in (close it with "</g>"); gives the right end of the
// heading.
double draw_panel(Svg& svg, Layout& layout, const Panel& panel, const std::string& x_title,
                  const std::string& y_title, const std::string& heading);

}  // namespace kestrin
