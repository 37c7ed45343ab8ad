// SPDX-License-Identifier: MIT
// Runs a netlist through ngspice in batch mode and reads back the values it
// prints ("name = value" lines of print and meas), so that a model is judged
// by a real circuit simulator.
#pragma once

#include <map>
#include <string>

namespace kestrin::testing {

// The ngspice on PATH, or "" when there is none (the tests that need it are
// then skipped, saying so).
std::string ngspice_program();

struct NgspiceRun {
  int exit_status;
  std::string out, err;
  std::map<std::string, double> values;  // by the name ngspice prints, lower case
};

// `ngspice -b` on `netlist` in a scratch directory that is also its HOME, so
// that no ~/.spiceinit of the user's is read.
NgspiceRun run_ngspice(const std::string& netlist);

}  // namespace kestrin::testing
