// SPDX-License-Identifier: MIT
// The worked example as committed files, for the installed-package test: the
// answers a user would put in x500.txt and the X500.TUB they must give.
#include <gtest/gtest.h>

#include "support/process.h"
#include "support/temp_dir.h"
#include "support/tube_example.h"

namespace kestrin::testing {
namespace {

const std::string kFixtures = KESTRIN_FIXTURES;

TEST(WorkedExampleFixture, FilesAgreeWithTheExample) {
  EXPECT_EQ(read_file(kFixtures + "/x500.txt"), example_script("\n") + "S\nE\n");
  EXPECT_EQ(read_file(kFixtures + "/X500.TUB.expected"), example_file());
}

TEST(WorkedExampleFixture, ProgramAnswersTheScriptAndWritesTheFile) {
  TempDir dir;
  ProcessResult r = run_process({kestrin_binary()}, read_file(kFixtures + "/x500.txt"), dir.path());
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(read_file(dir.file("X500.TUB")), read_file(kFixtures + "/X500.TUB.expected"));
}

}  // namespace
}  // namespace kestrin::testing
