// SPDX-License-Identifier: MIT
// What the program sets on the terminal and gives back, by the terminal's
// own description: the keypad mode, the cursor's colour, the colour depth,
// the beeps of refused keys, the notice on a small terminal and the blanking
// of a larger one.
#include <gtest/gtest.h>
#include <signal.h>

#include <string>
#include <string_view>
#include <vector>

#include "support/process.h"
#include "support/pty_terminal.h"
#include "support/temp_dir.h"
#include "support/tube_example.h"

namespace kestrin::testing {
namespace {

using namespace std::chrono_literals;

constexpr std::string_view kKeypadOn = "\x1b[?1h\x1b=", kKeypadOff = "\x1b[?1l\x1b>";
constexpr std::string_view kCursorBrightWhite = "\x1b]12;rgb:ff/ff/ff\x07",
                           kCursorWhite = "\x1b]12;rgb:aa/aa/aa\x07",
                           kCursorColourReset = "\x1b]112\x07";

PtyOptions program(const TempDir& dir, std::vector<std::string> env, int rows = 25,
                   int columns = 80) {
  PtyOptions options;
  options.argv = {kestrin_binary()};
  options.env = std::move(env);
  options.env.push_back("LC_ALL=C.UTF-8");
  options.directory = dir.path();
  options.rows = rows;
  options.columns = columns;
  return options;
}

bool after(std::string_view text, std::string_view first, std::string_view then) {
  std::size_t at = text.rfind(first);
  return at != std::string_view::npos && text.find(then, at) != std::string_view::npos;
}

void type_example(PtyTerminal& t, std::size_t from = 0) {
  const std::vector<std::string>& answers = example_answers();
  for (std::size_t i = from; i < answers.size(); ++i) t.write(answers[i] + "\r");
}

// The keypad in application mode while the program runs, numeric again on
// every way out; the cursor in the colour of the next typed character, the
// terminal's own colour back at the end.
TEST(Modes, KeypadAndCursorColourAreSetAndGivenBackOnEveryWayOut) {
  for (const char* way : {"exit", "SIGTERM", "SIGHUP"}) {
    SCOPED_TRACE(way);
    TempDir dir;
    PtyTerminal t(program(dir, {"TERM=tmux-256color", "TMUX=/tmp/tmux-0/default,1,0"}));
    ASSERT_TRUE(t.wait_for_text("Enter Abbreviated Tube Name"));
    EXPECT_NE(t.output().find(kKeypadOn), std::string_view::npos);
    EXPECT_TRUE(t.wait_until([&] {
      return t.output().find(kCursorBrightWhite) != std::string::npos;
    })) << "screen 1";
    t.write("X500\rAIR\r");
    ASSERT_TRUE(t.wait_for_text("Max DC Plate Voltage"));
    EXPECT_TRUE(t.wait_until([&] { return t.output().find(kCursorWhite) != std::string::npos; }))
        << "screens 2-4";
    if (std::string_view(way) == "exit") {
      type_example(t, 2);
      ASSERT_TRUE(t.wait_for_text("Select Entry"));
      t.write("e");
    } else {
      kill(t.pid(), std::string_view(way) == "SIGTERM" ? SIGTERM : SIGHUP);
    }
    ASSERT_TRUE(t.wait_for_exit());
    EXPECT_TRUE(after(t.output(), kKeypadOn, kKeypadOff));
    EXPECT_TRUE(after(t.output(), kCursorWhite, kCursorColourReset));
    EXPECT_TRUE(after(t.output(), kCursorWhite, "\x1b[0 q")) << "the terminal's own shape";
    EXPECT_TRUE(same_settings(t.initial_settings(), t.settings()));
  }
}

// GNU screen cannot show 24-bit colours but passes COLORTERM on.
TEST(Modes, ColourDepthFollowsTheTerminalNotOnlyColorterm) {
  struct Case {
    std::vector<std::string> env;
    bool truecolor;
  } cases[] = {
      {{"TERM=screen-256color", "COLORTERM=truecolor"}, false},
      {{"TERM=screen-256color", "COLORTERM=truecolor", "TMUX=/tmp/tmux-0/default,1,0"}, true},
      {{"TERM=xterm-256color", "COLORTERM=truecolor"}, true},
      {{"TERM=xterm-256color"}, false},
      {{"TERM=xterm-direct"}, true},  // the entry says RGB
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.env[0] + (c.env.size() > 1 ? " " + c.env.back() : ""));
    TempDir dir;
    PtyTerminal t(program(dir, c.env));
    ASSERT_TRUE(t.wait_for_text("Enter Abbreviated Tube Name"));
    EXPECT_EQ(t.output().find("48;2;0;0;170") != std::string_view::npos, c.truecolor);
    CellColour background = t.screen().cell(1, 1).background;
    EXPECT_EQ(background.index, c.truecolor ? -1 : 4) << "blue: ANSI 4, or the exact PC blue";
  }
}

// A refused key beeps before the program waits for the next; each refused
// character beeps; the menu ignores every key but its three, silently.
TEST(Modes, RefusedKeysBeepAtOnceEachOnceAndTheMenuIsSilent) {
  TempDir dir;
  PtyTerminal t(program(dir, {"TERM=xterm-256color"}));
  ASSERT_TRUE(t.wait_for_text("Enter Abbreviated Tube Name"));
  // The euro sign, a smiley (the picture of code 1), a lone 0xFF: no code
  // page 437 character to take.
  t.write("\xe2\x82\xac\xe2\x98\xba\xff");
  EXPECT_TRUE(t.wait_until([&] { return t.screen().bells() == 3; })) << t.screen().bells();
  t.write("\x1b[A");
  EXPECT_TRUE(t.wait_until([&] { return t.screen().bells() == 4; })) << t.screen().bells();
  type_example(t);
  ASSERT_TRUE(t.wait_for_text("Select Entry"));
  t.write(
      "\xe2\x82\xac"
      "x\x1b[A\x1bOP\x03\xff"
      "s");
  EXPECT_TRUE(t.wait_until([&] { return read_file(dir.file("X500.TUB")) == example_file(); }));
  EXPECT_EQ(t.screen().bells(), 4);
  t.write("e");
  ASSERT_TRUE(t.wait_for_exit());
  EXPECT_EQ(t.screen().bells(), 4);
}

bool default_colours(const ScreenCell& cell) {
  return cell.foreground.is_default && cell.background.is_default;
}

// Too small: a notice in the terminal's colours, the run going on unseen;
// large enough, the whole screen at once.
TEST(Modes, SmallTerminalShowsTheNoticeUntilItIsLargeEnough) {
  TempDir dir;
  PtyTerminal t(program(dir, {"TERM=xterm-256color", "COLORTERM=truecolor"}, 20, 60));
  ASSERT_TRUE(t.wait_for_text("Kestrin needs a terminal of 80x25,"));
  EXPECT_TRUE(t.screen().contains("this one is 60x20."));
  EXPECT_TRUE(default_colours(t.screen().cell(1, 1)));
  EXPECT_FALSE(t.screen().contains("Enter Abbreviated"));
  t.write("X500\r");
  t.resize(25, 80);
  ASSERT_TRUE(t.wait_for_text("Enter Type of Cooling"));
  EXPECT_TRUE(t.wait_until([&] { return !t.screen().contains("Kestrin needs"); }));
  EXPECT_EQ(t.screen().row_text(14).substr(14), "? X500");
  EXPECT_EQ(t.screen().scrolled_lines(), 0);
  t.resize(20, 60);
  EXPECT_TRUE(t.wait_for_text("this one is 60x20."));
  t.resize(25, 80);
  type_example(t, 1);
  ASSERT_TRUE(t.wait_for_text("Select Entry"));
  t.write("s");
  EXPECT_TRUE(t.wait_until([&] { return read_file(dir.file("X500.TUB")) == example_file(); }));
}

// A larger terminal: the clear of screen 1 also blanks, in the terminal's
// default colours, what the shell left beside and below the 80x25 cells.
TEST(Modes, ClearOnALargerTerminalBlanksBesideAndBelow) {
  TempDir dir;
  PtyOptions options = program(dir, {"TERM=xterm-256color", "COLORTERM=truecolor"}, 40, 120);
  options.argv = {"/bin/sh", "-c",
                  "i=0; while [ $i -lt 39 ]; do printf 'shell text %0108d\\n' $i; i=$((i+1)); "
                  "done; exec " +
                      emulator_prefix() + "\"$0\"",
                  kestrin_binary()};
  PtyTerminal t(options);
  ASSERT_TRUE(t.wait_for_text("Enter Abbreviated Tube Name"));
  EXPECT_TRUE(t.wait_until([&] { return !t.screen().contains("shell text"); }));
  for (int row : {1, 25, 26, 40}) {
    EXPECT_EQ(t.screen().cell(row, 100).text, " ") << row;
    EXPECT_TRUE(default_colours(t.screen().cell(row, 100))) << row;
  }
  EXPECT_TRUE(default_colours(t.screen().cell(30, 1)));
  EXPECT_FALSE(default_colours(t.screen().cell(25, 80))) << "the grid is blue";
}

}  // namespace
}  // namespace kestrin::testing
