// SPDX-License-Identifier: MIT
// The transfer characteristic of a tube data file as a self-contained SVG:
// plate current against grid voltage at the low and the high plate voltage,
// the adjusted grid currents below it, the warnings marked where they are.
#pragma once

#include <string>
#include <vector>

#include "app/tube/tube_file_reader.h"

namespace kestrin {

struct PlottedTube {
  TubeFile tube;
  std::vector<FileWarning> warnings;  // as --check lists them
  std::string name;                   // the file's name as shown, for two tubes
};

// A whole SVG document in UTF-8: one tube, or two on the same axes.
std::string tube_plot_svg(const std::vector<PlottedTube>& tubes);
std::string tube_plot_svg(const TubeFile& tube, const std::vector<FileWarning>& warnings);

// Text for SVG character data and attribute values: a code page 437 text as
// the screens show it, with & < > " ' escaped; at most `limit` characters.
std::string svg_text(std::string_view code_page_437, std::size_t limit = std::string_view::npos);

}  // namespace kestrin
