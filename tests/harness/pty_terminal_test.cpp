// SPDX-License-Identifier: MIT
// The harness itself: programs in a pseudo-terminal, read back through libvterm.
#include "support/pty_terminal.h"

#include <gtest/gtest.h>
#include <signal.h>

namespace kestrin::testing {
namespace {

// Runs a short script in place of the real program, so each test fixes the exact bytes, terminal
// settings or exit status that the harness must report.
PtyOptions shell(std::string script) {
  PtyOptions options;
  options.argv = {"/bin/sh", "-c", std::move(script)};
  return options;
}

TEST(PtyTerminal, TextAndColoursReadBack) {
  PtyTerminal t(
      shell("printf '\\033[31;44mred\\033[0m \\033[38;2;170;85;0mbrown\\033[5mB\\033[0m\\n'"));
  ASSERT_TRUE(t.wait_for_text("red brown"));
  ASSERT_TRUE(t.wait_for_exit());
  EXPECT_EQ(t.exit_code(), 0);
  EXPECT_EQ(t.screen().row_text(1), "red brownB");
  ScreenCell r = t.screen().cell(1, 1);
  EXPECT_EQ(r.code, 'r');
  EXPECT_EQ(r.foreground.index, 1);
  EXPECT_EQ(r.background.index, 4);
  // "red " fills columns 1 to 4, so column 5 is the b of brown. Its colour was given as RGB, which
  // has no palette index and reads as -1.
  ScreenCell b = t.screen().cell(1, 5);
  EXPECT_EQ(b.foreground.index, -1);
  EXPECT_EQ(b.foreground.green, 85);
  EXPECT_EQ(b.foreground.red, 170);
  EXPECT_FALSE(b.blink);
  EXPECT_TRUE(t.screen().cell(1, 10).blink);
  EXPECT_TRUE(t.screen().cell(1, 12).background.is_default);
  // Only ten characters are visible, so this bound holds only if the escape sequences are counted
  // too.
  EXPECT_GE(t.bytes_written(), 40u);
}

TEST(PtyTerminal, Cp437CodesOfUtf8Glyphs) {
  // The octal bytes are the UTF-8 forms of ╔, ═, é and ☺, expected as codes 201, 205, 130 and 1;
  // the untouched fifth cell reads as a space, 32.
  PtyTerminal t(shell("printf '\\342\\225\\224\\342\\225\\220\\303\\251\\342\\230\\272'"));
  ASSERT_TRUE(t.wait_for_exit());
  std::vector<int> codes = t.screen().row_codes(1);
  EXPECT_EQ(std::vector<int>(codes.begin(), codes.begin() + 5),
            (std::vector<int>{201, 205, 130, 1, 32}));
}

TEST(PtyTerminal, KeysTypedReachTheProgram) {
  PtyTerminal t(shell("read line; echo \"got [$line]\"; exit 3"));
  t.write("hello\r");
  // The brackets tell the script's answer from the terminal's own echo of hello.
  ASSERT_TRUE(t.wait_for_text("got [hello]"));
  ASSERT_TRUE(t.wait_for_exit());
  EXPECT_EQ(t.exit_code(), 3);
}

TEST(PtyTerminal, AnswersTheCursorPositionRequest) {
  // The shell reads the answer raw: "ESC [ 3 ; 5 R" after moving to row 3, column 5.
  PtyTerminal t(
      shell("stty raw -echo; printf '\\033[3;5H\\033[6n'; "
            "answer=$(dd bs=1 count=6 2>/dev/null | od -An -c | tr -d ' '); "
            "stty sane; echo; echo \"answer=$answer\""));
  // od prints ESC as 033 and tr drops the padding, so the six reply bytes become this text.
  ASSERT_TRUE(t.wait_for_text("answer=033[3;5R"));
}

TEST(PtyTerminal, SettingsLeftBehindAreVisible) {
  PtyTerminal same(shell("stty -echo; stty echo"));
  ASSERT_TRUE(same.wait_for_exit());
  EXPECT_TRUE(same_settings(same.initial_settings(), same.settings()));

  PtyTerminal changed(shell("stty raw -echo"));
  ASSERT_TRUE(changed.wait_for_exit());
  EXPECT_FALSE(same_settings(changed.initial_settings(), changed.settings()));
  EXPECT_FALSE(changed.settings().c_lflag & ECHO);
}

TEST(PtyTerminal, ResizeReachesTheProgram) {
  PtyTerminal t(shell("trap 'stty size' WINCH; echo ready; while :; do sleep 0.05; done"));
  // The trap is set before ready is printed; a resize sent earlier could go unnoticed, as WINCH is
  // ignored by default.
  ASSERT_TRUE(t.wait_for_text("ready"));
  t.resize(10, 40);
  ASSERT_TRUE(t.wait_for_text("10 40"));
  EXPECT_EQ(t.screen().rows(), 10);
  EXPECT_EQ(t.screen().columns(), 40);
}

TEST(PtyTerminal, ExitBySignalAndCursorState) {
  PtyTerminal t(shell("printf '\\033[?25l\\033[4 q\\033[2;7Hx'; kill -TERM $$"));
  ASSERT_TRUE(t.wait_for_exit());
  EXPECT_EQ(t.exit_signal(), SIGTERM);
  EXPECT_EQ(t.exit_code(), -1);
  EXPECT_FALSE(t.screen().cursor_visible());
  EXPECT_EQ(t.screen().cursor_shape(), 2);
  EXPECT_EQ(t.screen().cursor_row(), 2);
  // The x is printed at column 7 and moves the cursor on to 8.
  EXPECT_EQ(t.screen().cursor_column(), 8);
}

TEST(PtyTerminal, EchoLatencyIsMeasured) {
  PtyTerminal t(shell("stty raw -echo; echo ready; exec cat"));
  // By now echo is off, so each x that comes back was written by cat and not by the terminal.
  ASSERT_TRUE(t.wait_for_text("ready"));
  std::vector<double> times = measure_echo_latency(t, "x", "x", 5);
  ASSERT_EQ(times.size(), 5u);
  for (double us : times) EXPECT_GT(us, 0.0);
}

}  // namespace
}  // namespace kestrin::testing
