// SPDX-License-Identifier: MIT
// Runs a netlist through ngspice in batch mode and reads back the values it
// prints ("name = value" lines of print and meas), so that a model is judged
// by a real circuit simulator.
#pragma once

#include <map>
#include <string>
#include <vector>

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

// A tube held at fixed voltages against its cathode, and the currents then
// flowing into its plate and grid (NaN where ngspice gave none).
struct HeldPoint {
  double plate_voltage, grid_voltage;
};
struct HeldCurrents {
  double plate, grid;
};
struct HeldRun {
  NgspiceRun run;
  std::vector<HeldCurrents> currents;  // one for each point, in order
};

// One copy of the subcircuit `name` (its text in `subcircuit`) for each
// point, each with its own sources, in one operating-point run.
HeldRun held_currents(const std::string& subcircuit, const std::string& name,
                      const std::vector<HeldPoint>& points);

}  // namespace kestrin::testing
