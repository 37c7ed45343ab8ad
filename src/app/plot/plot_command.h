// SPDX-License-Identifier: MIT
// `kestrin --plot [--plate] FILE [FILE] [-o OUT.svg]` on the command line.
#pragma once

#include <string>
#include <vector>

namespace kestrin {

// One or two tubes' transfer characteristics, or with `plate` their plate
// characteristics from their fitted models; the SVG on standard output, or
// in `output` (replaced only when complete). 0, or 1 when a file is
// malformed or unreadable, gives no model for its plate characteristics
// (nothing is written) or the SVG cannot be written.
int run_plot(const std::vector<std::string>& files, const std::string& output, bool plate);

}  // namespace kestrin
