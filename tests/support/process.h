// Runs a program with its standard streams redirected: input from bytes,
// output captured. For end-to-end tests without a terminal.
#pragma once

#include <string>
#include <vector>

namespace kestrin::testing {

struct ProcessResult {
  int exit_status;  // the exit code, or 128 + signal number
  std::string out;
  std::string err;
};

ProcessResult run_process(const std::vector<std::string>& argv, const std::string& input,
                          const std::string& working_directory = "");

// The program under test.
inline std::string kestrin_binary() {
  return KESTRIN_BINARY;
}

}  // namespace kestrin::testing
