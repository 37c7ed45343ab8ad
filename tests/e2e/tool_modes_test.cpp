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
  for (const auto& mode : modes) {
    SCOPED_TRACE(mode[0]);
    int started = 0, out_of_memory = 0;
    // From too little to start at all to enough to judge the file.
    for (int limit = 2000; limit <= 40000; limit += 1000) {
      const ProcessResult r =
          run_process({"/bin/sh", "-c",
                       "ulimit -v " + std::to_string(limit) + "; exec " + kestrin_binary() + " " +
                           mode[0] + " " + mode[1] + " </dev/null"},
                      "", dir.path());
      // Too little to start, or for the C++ run-time to make an exception
      // object at all (it then terminates): below what the program can reach.
      if (r.err.find("Sanitizer") != std::string::npos || r.exit_status == 127 ||
          r.err.find("terminate called without an active exception") != std::string::npos)
        continue;
      ++started;
      SCOPED_TRACE(limit);
      EXPECT_EQ(r.exit_status, 1) << r.err;
      if (r.err == "kestrin: Out of memory\n") ++out_of_memory;
    }
    if (started == 0) GTEST_SKIP() << "the program does not start under a limit (a sanitizer)";
    // Some limit between starting and finishing ran out in the mode's work.
    EXPECT_GT(out_of_memory, 0);
  }
}

}  // namespace
}  // namespace kestrin::testing
