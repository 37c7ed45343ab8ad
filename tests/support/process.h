// SPDX-License-Identifier: MIT
// Runs a program with its standard streams redirected: input from bytes,
// output captured. For end-to-end tests without a terminal.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace kestrin::testing {

struct ProcessResult {
  int exit_status;  // the exit code, or 128 + signal number
  std::string out;
  std::string err;
};

struct ProcessOptions {
  std::string working_directory;  // "" for the test's own
  // 0, 1 or 2: that standard stream is closed in the child (so not fed or
  // captured); -1 for none.
  int closed_stream = -1;
  // A file standard output is opened on instead of being captured.
  std::string output_file;
  // Standard output a pipe that nobody reads any more (its reader closed).
  bool output_to_closed_pipe = false;
  // Runs the child as this user and group, without supplementary groups
  // (the test must run as root).
  std::optional<uid_t> user;
  std::optional<gid_t> group;
  // argv[0] is a copy of the program under test elsewhere: in a cross build
  // it too starts through the emulator.
  bool copy_of_program = false;
  // Set in the child's environment ("NAME=value"), over what it inherits.
  std::vector<std::string> environment;
};

ProcessResult run_process(const std::vector<std::string>& argv, const std::string& input,
                          const ProcessOptions& options);

inline ProcessResult run_process(const std::vector<std::string>& argv, const std::string& input,
                                 const std::string& working_directory = "") {
  ProcessOptions options;
  options.working_directory = working_directory;
  return run_process(argv, input, options);
}

// The program under test.
inline std::string kestrin_binary() {
  return KESTRIN_BINARY;
}

// The command that starts argv: in a cross build the program under test
// runs through the emulator (KESTRIN_EMULATOR, words separated by blanks),
// since the host cannot start it by itself. Other programs start as they are.
std::vector<std::string> launch_command(const std::vector<std::string>& argv,
                                        bool copy_of_program = false);
// The emulator's words with a trailing blank, to put before a program of the
// target in a shell command; empty natively.
std::string emulator_prefix();

// How many times longer a wait for the program may take: 1 natively, more
// under an emulator.
int emulation_slowdown();

}  // namespace kestrin::testing
