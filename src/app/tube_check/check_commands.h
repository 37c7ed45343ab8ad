// SPDX-License-Identifier: MIT
// The two looking tools on the command line: a summary of tube data files
// with their warnings, and the plot of one as SVG.
#pragma once

#include <string>
#include <vector>

namespace kestrin {

// `kestrin --check [--brief] FILE...` ("-": standard input): 0 when every
// file is well-formed, 1 when one is not or cannot be read. Brief: one line
// a file.
int run_check(const std::vector<std::string>& files, bool brief);

// `kestrin --plot FILE [FILE] [-o OUT.svg]`: one or two tubes on the same
// axes, the SVG on standard output, or in `output` (replaced only when
// complete). 0, or 1 when a file is malformed or unreadable (nothing is
// written) or the SVG cannot be written.
int run_plot(const std::vector<std::string>& files, const std::string& output);

}  // namespace kestrin
