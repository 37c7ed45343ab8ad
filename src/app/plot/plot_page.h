// SPDX-License-Identifier: MIT
// What every plot page has around its panels: the heading with each tube's
// name, plate voltages and figures (warnings about those lines beside them),
// the list of warnings at the foot, and the document around it all.
#pragma once

#include <string>
#include <vector>

#include "app/plot/plot_marks.h"
#include "app/plot/plotted_tube.h"

namespace kestrin {

constexpr double kPageWidth = 900, kWideWidth = 1040;
constexpr double kPageLeft = 96;  // the heading's and the list's left edge

// A single as the program writes it ("2000", ".0625").
std::string plot_number_text(float value);

NumberedWarnings numbered_warnings(const std::vector<PlottedTube>& tubes);

// Draws the heading ("... transfer characteristic at ...", of two tubes
// "...: transfer characteristics") and gives the base line below it.
double page_heading(Svg& svg, Layout& layout, const std::vector<PlottedTube>& tubes,
                    const NumberedWarnings& warnings, const std::string& kind,
                    const std::string& kind_of_two);

// The document's title: "X500 (AIR): transfer characteristic at 2000 V and 3000 V".
std::string page_title(const std::vector<PlottedTube>& tubes, const std::string& kind);

// The whole document: the drawing, then the warnings listed from `list_top`.
std::string page_document(Svg& drawing, Layout& layout, const NumberedWarnings& warnings,
                          double width, double list_top, const std::string& title);

}  // namespace kestrin
