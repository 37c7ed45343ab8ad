// SPDX-License-Identifier: MIT
// What a typed character costs on the terminal: its own bytes and nothing
// else once the colour is in force, whether it comes alone or in a burst
// that line input takes as type-ahead.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/process.h"
#include "support/pty_terminal.h"
#include "support/temp_dir.h"

namespace kestrin::testing {
namespace {

TEST(TypingBytes, ACharacterAtTheEndOfTheLineIsItsOwnByte) {
  const std::vector<std::vector<std::string>> terminals = {
      {"TERM=xterm-256color"},
      {"TERM=xterm-256color", "COLORTERM=truecolor"},
      {"TERM=screen"},
  };
  for (const std::vector<std::string>& env : terminals) {
    SCOPED_TRACE(env.back());
    TempDir dir;
    PtyOptions options;
    options.argv = {kestrin_binary()};
    options.env = env;
    options.directory = dir.path();
    PtyTerminal t(options);
    ASSERT_TRUE(t.wait_for_text("Enter Abbreviated Tube Name"));
    t.write("X");  // the first also sets the typing colour
    ASSERT_TRUE(t.wait_for_text("? X"));
    std::size_t before = t.output().size();
    t.write("Y");
    ASSERT_TRUE(t.wait_for_text("? XY"));
    t.write("Z");
    ASSERT_TRUE(t.wait_for_text("? XYZ"));
    EXPECT_EQ(t.output().substr(before), "YZ");
    // A burst: the check for more keys must not show the grid in between.
    before = t.output().size();
    t.write("12");
    ASSERT_TRUE(t.wait_for_text("? XYZ12"));
    t.write("3");
    ASSERT_TRUE(t.wait_for_text("? XYZ123"));
    EXPECT_EQ(t.output().substr(before), "123");
  }
}

}  // namespace
}  // namespace kestrin::testing
