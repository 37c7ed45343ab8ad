// SPDX-License-Identifier: MIT
// Every command-line mode ends through one place: memory that runs out
// while a mode reads or judges its file is a message and status 1, never an
// abort.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/process.h"
#include "support/temp_dir.h"

namespace kestrin::testing {
namespace {

TEST(ToolModes, MemoryThatRunsOutIsAMessageAndStatusOne) {
  if (!emulator_prefix().empty()) GTEST_SKIP() << "an address-space limit binds the emulator too";
  TempDir dir;
  // Just under the input limit: reading it whole takes megabytes.
  const std::string big(4194000, '1');
  write_file(dir.file("BIG.TUB"), big);
  write_file(dir.file("big.txt"), big);
  const std::vector<std::vector<std::string>> modes = {{"--check", "BIG.TUB"},
                                                       {"--plot", "BIG.TUB"},
                                                       {"--answers", "BIG.TUB"},
                                                       {"--edit", "BIG.TUB"},
                                                       {"--batch", "big.txt"}};
  const auto under_limit = [&](int limit, const std::string& arguments) {
    return run_process({"/bin/sh", "-c",
                        "ulimit -v " + std::to_string(limit) + "; exec " + kestrin_binary() + " " +
                            arguments + " </dev/null"},
                       "", dir.path());
  };
  // The limits, from too little to start at all to enough to judge the
  // file, under which the program starts (a sanitizer's never does).
  std::vector<int> limits;
  for (int limit = 2000; limit <= 40000; limit += 1000)
    if (under_limit(limit, "--version").exit_status == 0) limits.push_back(limit);
  if (limits.empty()) GTEST_SKIP() << "the program does not start under an address-space limit";
  for (const auto& mode : modes) {
    SCOPED_TRACE(mode[0]);
    int out_of_memory = 0;
    for (int limit : limits) {
      const ProcessResult r = under_limit(limit, mode[0] + " " + mode[1]);
      // Too little for the C++ run-time to make an exception object at all
      // (it then terminates): below what the program can reach.
      if (r.err.find("terminate called without an active exception") != std::string::npos) continue;
      SCOPED_TRACE(limit);
      EXPECT_EQ(r.exit_status, 1) << r.err;
      if (r.err == "kestrin: Out of memory\n") ++out_of_memory;
    }
    // Some limit between starting and finishing ran out in the mode's work.
    EXPECT_GT(out_of_memory, 0);
  }
}

}  // namespace
}  // namespace kestrin::testing
