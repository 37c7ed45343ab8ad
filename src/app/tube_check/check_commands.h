// SPDX-License-Identifier: MIT
// The looking tools on the command line: a summary of tube data files with
// their warnings, and a tube's model for circuit simulators (the plot has a
// room of its own).
#pragma once

#include <string>
#include <vector>

namespace kestrin {

// `kestrin --check [--brief] FILE...` ("-": standard input): 0 when every
// file is well-formed, 1 when one is not or cannot be read. Brief: one line
// a file.
int run_check(const std::vector<std::string>& files, bool brief);

// `kestrin --spice FILE [-o OUT]`: the tube's fitted model as a subcircuit
// for circuit simulators, on standard output or in `output` (replaced only
// when complete). 1 when the file is malformed or unreadable, when its
// points give no model (nothing is written), or when it cannot be written.
int run_spice(const std::string& file, const std::string& output);

}  // namespace kestrin
