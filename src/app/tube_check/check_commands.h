// SPDX-License-Identifier: MIT
// The two looking tools on the command line: a summary of tube data files
// with their warnings, and the plot of one as SVG.
#pragma once

#include <string>
#include <vector>

namespace kestrin {

// `kestrin --check FILE...`: 0 when every file is well-formed, 1 when one is
// not or cannot be read.
int run_check(const std::vector<std::string>& files);

// `kestrin --plot FILE [-o OUT.svg]`: the SVG on standard output, or in
// `output` (replaced only when complete). 0, or 1 when the file is malformed
// or unreadable (nothing is written) or the SVG cannot be written.
int run_plot(const std::string& file, const std::string& output);

}  // namespace kestrin
