// SPDX-License-Identifier: MIT
// The plate characteristics of a tube data file as a self-contained SVG:
// what a designer reads off a data sheet, drawn from the tube's model (the
// law fitted to its 16 points), with the points, the limits and the law's
// parameters. Two tubes side by side, on the same scales where they are of
// a size.
#pragma once

#include <string>
#include <vector>

#include "app/plot/plotted_tube.h"
#include "app/tube_model/koren_law.h"

namespace kestrin {

// `laws[k]` is the model of `tubes[k]`.
std::string plate_plot_svg(const std::vector<PlottedTube>& tubes,
                           const std::vector<tube_model::KorenParameters>& laws);

}  // namespace kestrin
