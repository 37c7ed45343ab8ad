// SPDX-License-Identifier: MIT
// The real program in a pseudo-terminal, left by the ways that do not pass
// through its own end: signals from outside, a stop and continue from a job
// control shell, and a terminal that goes away under it.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/process/signals.h"
#include "support/process.h"
#include "support/pty_terminal.h"
#include "support/temp_dir.h"
#include "support/tube_example.h"

namespace kestrin::testing {
namespace {

using namespace std::chrono_literals;

PtyOptions program_in(const TempDir& dir) {
  PtyOptions options;
  options.argv = {kestrin_binary()};
  options.env = {"COLORTERM=truecolor", "TERM=xterm-256color", "LC_ALL=C.UTF-8"};
  options.directory = dir.path();
  return options;
}

// The signals the program handles as ways out; Signals.TheTerminatingSetIs…
// holds that set against every signal whose default action ends the process.
std::vector<int> terminating_signal_numbers() {
  const sigset_t set = platform::terminating_signals();
  std::vector<int> numbers;
  for (int s = 1; s < NSIG; ++s)
    if (sigismember(&set, s) == 1) numbers.push_back(s);
  return numbers;
}

TEST(WaysOut, EveryTerminatingSignalGivesTheTerminalBack) {
  TempDir dir;
  for (int signal_number : terminating_signal_numbers()) {
    SCOPED_TRACE(signal_number);
    PtyTerminal t(program_in(dir));
    ASSERT_TRUE(t.wait_for_text("Enter Abbreviated Tube Name"));
    t.write("12");
    ASSERT_TRUE(t.wait_for_text("? 12"));
    ASSERT_FALSE(same_settings(t.initial_settings(), t.settings()));
    kill(t.pid(), signal_number);
    ASSERT_TRUE(t.wait_for_exit());
    EXPECT_EQ(t.exit_signal(), signal_number);
    EXPECT_TRUE(same_settings(t.initial_settings(), t.settings()));
    EXPECT_TRUE(t.screen().cursor_visible());
    EXPECT_TRUE(t.screen().contains("? 12")) << "the content stays";
  }
}

char process_state(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  std::size_t after_name = line.rfind(')');
  return after_name == std::string::npos || after_name + 2 >= line.size() ? '?'
                                                                          : line[after_name + 2];
}

// Polls until the condition holds or the (generous, scaled) time is up.
template <typename Condition>
bool eventually(PtyTerminal& t, Condition condition, std::chrono::milliseconds limit = 10000ms) {
  auto deadline = std::chrono::steady_clock::now() + time_limit(limit);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    t.pump(10ms);
  }
  return true;
}

// A job control shell runs the program as its foreground job; when the job
// stops, the shell reads a line from the terminal (which needs the terminal
// cooked again) and then continues the job in the foreground with fg.
TEST(WaysOut, StopGivesTheTerminalBackAndContinueTakesItAgain) {
  TempDir dir;
  PtyOptions options = program_in(dir);
  options.argv = {"/bin/sh", "-c",
                  "set -m; sh -c 'echo $$ > pid; exec " + emulator_prefix() +
                      "\"$0\"' \"$0\"; read line; echo \"[$line]\"; fg",
                  kestrin_binary()};
  PtyTerminal t(options);
  ASSERT_TRUE(t.wait_for_text("Enter Abbreviated Tube Name"));
  pid_t program = std::stoi(read_file(dir.file("pid")));
  t.write("ab");
  ASSERT_TRUE(t.wait_for_text("? ab"));

  constexpr std::string_view kKeypadOn = "\x1b[?1h\x1b=", kKeypadOff = "\x1b[?1l\x1b>";
  kill(program, SIGTSTP);
  ASSERT_TRUE(eventually(t, [&] { return process_state(program) == 'T'; }));
  EXPECT_TRUE(same_settings(t.initial_settings(), t.settings())) << "cooked while stopped";
  EXPECT_TRUE(eventually(t, [&] { return t.output().find(kKeypadOff) != std::string::npos; }))
      << "the keypad numeric";
  std::size_t stopped_at = t.output().size();
  // The shell's read gets the line only from a cooked terminal (ICRNL, ICANON).
  t.write("go\r");
  // (Read from the bytes: the repaint may already have drawn over it.)
  ASSERT_TRUE(eventually(t, [&] { return t.output().find("[go]") != std::string_view::npos; }));

  ASSERT_TRUE(eventually(t, [&] { return !same_settings(t.initial_settings(), t.settings()); }))
      << "raw again after fg";
  EXPECT_TRUE(eventually(t, [&] { return !t.screen().contains("[go]"); }))
      << "the whole screen repainted";
  EXPECT_NE(t.output().find(kKeypadOn, stopped_at), std::string_view::npos) << "keypad mode again";
  EXPECT_EQ(t.screen().row_text(14).substr(14), "? ab");
  // Raw: keys arrive one by one, and Ctrl-C is a key that breaks the line.
  t.write("c\x03");
  ASSERT_TRUE(t.wait_for_text("? abc*Break*"));
  ASSERT_TRUE(t.type_until_exit("x"));  // the shell ends with the job's status
  EXPECT_EQ(t.exit_code(), 0);
  EXPECT_TRUE(same_settings(t.initial_settings(), t.settings()));
}

// The program's terminal is not its controlling terminal, so closing the
// master sends no SIGHUP: the program sees the keyboard go away in its wait.
TEST(WaysOut, KeyboardGoneEndsEveryWait) {
  struct Case {
    const char* wait;
    int status;
  } cases[] = {{"line", 255}, {"menu", 0}, {"exit prompt", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.wait);
    TempDir dir;
    PtyOptions options = program_in(dir);
    options.controlling_terminal = false;
    PtyTerminal t(options);
    ASSERT_TRUE(t.wait_for_text("Enter Abbreviated Tube Name"));
    std::string wait = c.wait;
    if (wait == "line") {
      t.write("X5");
      ASSERT_TRUE(t.wait_for_text("? X5"));
    } else if (wait == "menu") {
      for (const std::string& answer : example_answers()) {
        t.write(answer + "\r");
        t.pump(30ms);
      }
      ASSERT_TRUE(t.wait_for_text("Select Entry"));
    } else {
      t.write("X5\x03");
      ASSERT_TRUE(t.wait_for_text("Hit any key to return to system"));
      t.pump(400ms);  // past the pause, into the key wait
    }
    t.hang_up();
    auto hung_up = std::chrono::steady_clock::now();
    bool ended = t.wait_for_exit(20000ms);
    double waited =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - hung_up).count();
    EXPECT_TRUE(ended) << "still running " << waited << " s after the terminal went away";
    if (!ended) {
      kill(t.pid(), SIGKILL);
      t.wait_for_exit();
    }
    EXPECT_EQ(t.exit_code(), c.status);
    // A spin would use a whole core for as long as it ran.
    EXPECT_LT(t.cpu_seconds(), 1.0) << "waited " << waited << " s";
    std::printf("%s: ended %.3f s after the hang-up, CPU %.3f s in all\n", c.wait, waited,
                t.cpu_seconds());
  }
}

}  // namespace
}  // namespace kestrin::testing
