// SPDX-License-Identifier: MIT
// The transfer characteristic of a tube data file as a self-contained SVG:
// plate current against grid voltage at the low and the high plate voltage,
// the grid currents as typed below it, the warnings marked where they are.
#pragma once

#include <string>
#include <vector>

#include "app/plot/plotted_tube.h"
#include "app/plot/svg_writer.h"

namespace kestrin {

// A whole SVG document in UTF-8: one tube, or two on the same axes (or each
// on axes of its own, where their sizes differ too much to share them).
std::string tube_plot_svg(const std::vector<PlottedTube>& tubes);
std::string tube_plot_svg(const TubeFile& tube, const std::vector<FileWarning>& warnings);

}  // namespace kestrin
