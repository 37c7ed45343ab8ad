// SPDX-License-Identifier: MIT
// The looking tools on the command line: a summary of tube data files with
// their warnings, the plot of one as SVG, and its model for circuit
// simulators.
#pragma once

#include <string>
#include <vector>

namespace kestrin {

// `kestrin --check [--brief] FILE...` ("-": standard input): 0 when every
// file is well-formed, 1 when one is not or cannot be read. Brief: one line
// a file.
int run_check(const std::vector<std::string>& files, bool brief);

// `kestrin --plot [--plate] FILE [FILE] [-o OUT.svg]`: one or two tubes'
// transfer characteristics, or with `plate` their plate characteristics from
// their fitted models; the SVG on standard output, or in `output` (replaced
// only when complete). 0, or 1 when a file is malformed or unreadable, gives
// no model for its plate characteristics (nothing is written) or the SVG
// cannot be written.
int run_plot(const std::vector<std::string>& files, const std::string& output, bool plate);

// `kestrin --spice FILE [-o OUT]`: the tube's fitted model as a subcircuit
// for circuit simulators, on standard output or in `output` (replaced only
// when complete). 1 when the file is malformed or unreadable, when its
// points give no model (nothing is written), or when it cannot be written.
int run_spice(const std::string& file, const std::string& output);

}  // namespace kestrin
