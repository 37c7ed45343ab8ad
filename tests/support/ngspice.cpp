// SPDX-License-Identifier: MIT
#include "support/ngspice.h"

#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <sstream>

#include "support/process.h"
#include "support/temp_dir.h"

namespace kestrin::testing {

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
    if (!(words >> name >> equals >> value) || equals != "=") continue;
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    char* end = nullptr;
    double number = std::strtod(value.c_str(), &end);
    if (end != value.c_str() && *end == '\0') run.values[name] = number;
  }
  return run;
}

}  // namespace kestrin::testing
