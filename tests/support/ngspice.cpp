// SPDX-License-Identifier: MIT
#include "support/ngspice.h"

#include <unistd.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "support/process.h"
#include "support/temp_dir.h"

namespace kestrin::testing {

// Searches PATH for the simulator, runs a netlist through it in a scratch directory and turns its
// printed lines into a map of numbers. held_currents builds on run_ngspice: it writes one netlist
// holding a tube copy per point, then looks each current up by the lower-case name that
// run_ngspice stored. The order of the points links request to result.
std::string ngspice_program() {
  const char* path = std::getenv("PATH");
  std::istringstream dirs(path ? path : "/usr/bin:/bin");
  for (std::string dir; std::getline(dirs, dir, ':');) {
    std::string candidate = (dir.empty() ? "." : dir) + "/ngspice";
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return "";
}

NgspiceRun run_ngspice(const std::string& netlist) {
  TempDir scratch;
  write_file(scratch.file("circuit.cir"), netlist);
  ProcessOptions options;
  options.working_directory = scratch.path();
  options.environment = {"HOME=" + scratch.path()};
  ProcessResult r = run_process({ngspice_program(), "-b", "circuit.cir"}, "", options);
  NgspiceRun run{r.exit_status, r.out, r.err, {}};
  std::istringstream lines(r.out);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::string name, equals, value;
    // Three blank-separated words are needed, the second a lone "=", so headings and messages drop
    // out; words after the third are ignored.
    if (!(words >> name >> equals >> value) || equals != "=") continue;
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    char* end = nullptr;
    double number = std::strtod(value.c_str(), &end);
    // The whole word must parse as a number, and a name printed twice keeps its last value.
    if (end != value.c_str() && *end == '\0') run.values[name] = number;
  }
  return run;
}

HeldRun held_currents(const std::string& subcircuit, const std::string& name,
                      const std::vector<HeldPoint>& points) {
  std::ostringstream netlist;
  // 17 significant digits carry a double through text unchanged.
  netlist.precision(17);
  // SPICE takes the first line as a title. The subcircuit's text must end with a newline, or the
  // first X line would join its last one.
  netlist << "held tube\n" << subcircuit;
  for (std::size_t i = 0; i < points.size(); ++i) {
    // Point 0 gives "X0 p0 g0 0 name", so the subcircuit's pins must be plate, grid, cathode in
    // that order.
    netlist << "X" << i << " p" << i << " g" << i << " 0 " << name << "\n";
    netlist << "Vp" << i << " p" << i << " 0 " << points[i].plate_voltage << "\n";
    netlist << "Vg" << i << " g" << i << " 0 " << points[i].grid_voltage << "\n";
  }
  netlist << ".control\nset numdgt=15\nop\n";
  // One vector a print: several on one line are read as one expression.
  for (std::size_t i = 0; i < points.size(); ++i)
    netlist << "print i(vp" << i << ")\nprint i(vg" << i << ")\n";
  netlist << "quit\n.endc\n.end\n";
  HeldRun held{run_ngspice(netlist.str()), {}};
  auto current = [&](const std::string& source) {
    auto found = held.run.values.find("i(" + source + ")");
    // A source's current runs from its + node through it: into the tube is negative.
    return found == held.run.values.end() ? std::nan("") : -found->second;
  };
  for (std::size_t i = 0; i < points.size(); ++i)
    held.currents.push_back({current("vp" + std::to_string(i)), current("vg" + std::to_string(i))});
  return held;
}

}  // namespace kestrin::testing
