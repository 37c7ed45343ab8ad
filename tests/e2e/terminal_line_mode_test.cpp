// SPDX-License-Identifier: MIT
// A terminal that cannot place its cursor (TERM=dumb) keeps its own line
// mode: its echo and line editing, Ctrl-C as SIGINT, Ctrl-D as the end of
// input. The program writes its prompts and messages as a stream.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "support/process.h"
#include "support/pty_terminal.h"
#include "support/temp_dir.h"
#include "support/tube_example.h"

namespace kestrin::testing {
namespace {

std::size_t count(std::string_view text, std::string_view part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string_view::npos; at = text.find(part, at + 1))
    ++n;
  return n;
}

class LineMode : public ::testing::Test {
 protected:
  TempDir dir;
  std::unique_ptr<PtyTerminal> t;

  void start() {
    PtyOptions options;
    options.argv = {kestrin_binary()};
    options.env = {"TERM=dumb", "LC_ALL=C.UTF-8"};
    options.directory = dir.path();
    t = std::make_unique<PtyTerminal>(options);
    ASSERT_TRUE(t->wait_for_text("Enter Abbreviated Tube Name"));
  }
};

TEST_F(LineMode, TheTerminalEchoesAndEditsTheProgramWritesAStream) {
  start();
  EXPECT_TRUE(same_settings(t->initial_settings(), t->settings())) << "not taken";
  EXPECT_EQ(t->output().find("\x1b"), std::string_view::npos) << "no escape sequences";
  // The terminal's own line editing: the erase character takes back the 9.
  t->write("X5009\x7f\r");
  ASSERT_TRUE(t->wait_for_text("Enter Type of Cooling"));
  EXPECT_EQ(count(t->output(), "X500"), 1u) << "the accepted line is not written again";
  const auto& answers = example_answers();
  for (std::size_t i = 1; i < answers.size(); ++i) t->write(answers[i] + "\r");
  ASSERT_TRUE(t->wait_for_text("Select Entry"));
  t->write("s\r");
  EXPECT_TRUE(t->wait_until([&] { return read_file(dir.file("X500.TUB")) == example_file(); }));
  t->write("e\r");
  ASSERT_TRUE(t->wait_for_exit());
  EXPECT_EQ(t->exit_code(), 0);
  EXPECT_TRUE(same_settings(t->initial_settings(), t->settings()));
}

// N and its Enter leave the menu together: the next tube's first question
// waits for its own line (the Enter was taken as an empty tube name).
TEST_F(LineMode, NAndItsEnterStartTheNextTube) {
  start();
  const auto& answers = example_answers();
  for (const std::string& answer : answers) t->write(answer + "\r");
  ASSERT_TRUE(t->wait_for_text("Select Entry"));
  t->write("n\r");
  ASSERT_TRUE(
      t->wait_until([&] { return count(t->output(), "Enter Abbreviated Tube Name") == 2; }));
  for (const std::string& answer : answers) t->write(answer + "\r");
  ASSERT_TRUE(t->wait_until([&] { return count(t->output(), "Select Entry") == 2; }));
  t->write("s\r");
  EXPECT_TRUE(t->wait_until([&] { return read_file(dir.file("X500.TUB")) == example_file(); }));
  t->write("e\r");
  ASSERT_TRUE(t->wait_for_exit());
  EXPECT_EQ(t->exit_code(), 0);
}

TEST_F(LineMode, CtrlCIsTheBreakAndCtrlDTheEndOfInput) {
  struct Case {
    const char* keys;
    const char* shown;
    int status;
  } cases[] = {
      {"ab\x03", "*Break*", 0},
      {"\x04", "Input past end of file", 255},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    start();
    t->write("X500\r");
    ASSERT_TRUE(t->wait_for_text("Enter Type of Cooling"));
    t->write(c.keys);
    ASSERT_TRUE(t->wait_for_exit());
    EXPECT_TRUE(t->screen().contains(c.shown)) << t->output();
    EXPECT_EQ(t->exit_code(), c.status);
    EXPECT_EQ(t->exit_signal(), 0);
    EXPECT_TRUE(same_settings(t->initial_settings(), t->settings()));
  }
}

}  // namespace
}  // namespace kestrin::testing
