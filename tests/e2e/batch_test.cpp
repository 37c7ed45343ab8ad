// SPDX-License-Identifier: MIT
// --batch: each answers file entered strictly and saved as S saves it; the
// first refused answer named with its file, line and question, nothing
// written for that file, and the next file entered all the same.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <random>
#include <thread>

#include "support/process.h"
#include "support/temp_dir.h"
#include "support/tube_example.h"

namespace kestrin::testing {
namespace {

std::string with_answer(std::size_t question, const std::string& answer) {
  std::vector<std::string> answers = example_answers();
  answers[question] = answer;
  std::string script;
  for (const std::string& a : answers) script += a + "\n";
  return script;
}

std::string with_answers(std::vector<std::pair<std::size_t, std::string>> changes) {
  std::vector<std::string> answers = example_answers();
  for (auto& [question, answer] : changes) answers[question] = answer;
  std::string script;
  for (const std::string& a : answers) script += a + "\n";
  return script;
}

const std::string kNamePrompt = "Enter Abbreviated Tube Name for DOS ASCII Data File";
const std::string kCoolingPrompt = "Enter Type of Cooling";
const std::string kCurrentsPrompt = "Enter the 8 IB (Amps) Data Points Lowest to Highest";

class Batch : public ::testing::Test {
 protected:
  TempDir dir;
  ProcessResult batch(std::vector<std::string> files, ProcessOptions options = {}) {
    files.insert(files.begin(), {kestrin_binary(), "--batch"});
    options.working_directory = dir.path();
    return run_process(files, "", options);
  }
  // The names in the directory, sorted: what a run left behind.
  std::vector<std::string> names() const {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
      found.push_back(entry.path().filename());
    std::sort(found.begin(), found.end());
    return found;
  }
};

TEST_F(Batch, ARefusedLineEndsOnlyItsFile) {
  // A row pasted from a spreadsheet: tabs between the values.
  std::string tabs = example_answers()[10];
  std::replace(tabs.begin(), tabs.end(), ',', '\t');
  std::string bad = with_answer(10, tabs);
  bad.replace(0, 4, "BAD");
  write_file(dir.file("bad.txt"), bad);
  write_file(dir.file("BAD.TUB"), "left as it was\r\n");
  // A byte order mark and CR LF, as a spreadsheet saves text.
  std::string good = "\xEF\xBB\xBF" + example_script("\r\n") + "S\r\nE\r\n";
  write_file(dir.file("good.txt"), good);
  ProcessOptions c_locale;  // the cut item ends in "..."
  c_locale.environment = {"LC_ALL=C"};
  ProcessResult r = batch({"bad.txt", "good.txt"}, c_locale);
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_EQ(r.out, "");
  // The tabs are blanks to the next multiple of 8, as the screens type them.
  EXPECT_EQ(r.err,
            "bad.txt:11: Redo from start: \".125    .25     .375   ...\" is not a number "
            "(question: Enter the 8 IB (Amps) Data Points Lowest to Highest)\n");
  EXPECT_EQ(read_file(dir.file("BAD.TUB")), "left as it was\r\n");
  EXPECT_EQ(read_file(dir.file("X500.TUB")), example_file());
}

TEST_F(Batch, EveryFileSavedIsStatusZero) {
  write_file(dir.file("x500.txt"), example_script("\n"));  // no S and E
  ProcessResult r = batch({"x500.txt"});
  EXPECT_EQ(r.exit_status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(read_file(dir.file("X500.TUB")), example_file());
}

// Every refusal, each before anything is written.
TEST_F(Batch, WhatIsRefusedAndHow) {
  struct Case {
    std::string script;
    std::string message;
  };
  const std::string name_prompt = "Enter Abbreviated Tube Name for DOS ASCII Data File";
  const Case cases[] = {
      {with_answer(0, "3CX1500A7"), "1: Bad file name (question: " + name_prompt + ")"},
      {with_answer(0, "QB3.5"), "1: Bad file name (question: " + name_prompt + ")"},
      {with_answer(0, "QB3/750"), " QB3/750.TUB not saved: Path not found"},
      {with_answer(3, "1e99"), "4: Overflow: \"1e99\" (question: DC Plate Voltage LO for EGG Curve)"},
      {with_answer(5, "160,1"),
       "6: Redo from start: 2 values, 1 asked (question: Enter Amplification Factor)"},
      // Each refusal says why after the screens' message.
      {with_answer(10, ".125,.25,.375,.5,.625,.75,.875"),
       "11: Redo from start: 7 values, 8 asked (question: " + kCurrentsPrompt + ")"},
      {with_answer(10, ".125,.25,.375,.5,.625,.75,.875,O"),
       "11: Redo from start: \"O\" is not a number (question: " + kCurrentsPrompt + ")"},
      {with_answer(10, ".125,.25,.375,.5,.625,.75,.875,1,2"),
       "11: Redo from start: 9 values, 8 asked (question: " + kCurrentsPrompt + ")"},
      {with_answer(10, ""), "11: Redo from start: no value, 8 asked (question: " + kCurrentsPrompt + ")"},
      {with_answer(11, "0,5,10.5,16,22,28.5,35,1E39"),
       "12: Overflow: \"1E39\" (question: Enter the 8 corresponding Grid Voltage @ EBLow)"},
      {with_answer(1, "Forced Air, Water"),
       "2: Redo from start: a comma ends the text; type it between double quotes (question: " +
           kCoolingPrompt + ")"},
      {with_answer(1, "\"Air\" x"),
       "2: Redo from start: text after the closing quote, \"x\" (question: " + kCoolingPrompt + ")"},
      {with_answer(1, std::string(250, 'A') + "\t"),
       "2: Redo from start: 256 characters, 255 fit a line (question: " + kCoolingPrompt + ")"},
      // Keys the line editor takes as commands do not type an answer.
      {with_answer(1, "A\rIR"),
       "2: Redo from start: code 13, which no key types (question: " + kCoolingPrompt + ")"},
      {with_answer(1, std::string("A\0IR", 4)),
       "2: Redo from start: code 0, which no key types (question: " + kCoolingPrompt + ")"},
      {with_answer(1, "A\x1bIR"),
       "2: Redo from start: code 27, which no key types (question: " + kCoolingPrompt + ")"},
      {with_answer(0, "X\x02"),
       "1: Redo from start: code 2, which no key types (question: " + name_prompt + ")"},
      // The first line the screens refuse is the one named.
      {with_answers({{1, "A\rIR"}, {5, "160,1"}}),
       "2: Redo from start: code 13, which no key types (question: " + kCoolingPrompt + ")"},
      {with_answers({{1, "A,IR"}, {5, "1\r"}}),
       "2: Redo from start: a comma ends the text; type it between double quotes (question: " +
           kCoolingPrompt + ")"},
      {example_script("\n").substr(0, 19),  // four answers
       "5: the answers end before the question (question: DC Plate Voltage HI for EGG Curve)"},
      {example_script("\n") + "S\nN\n",
       "17: only S and E may follow the fifteen answers, found \"N\""},
      // Devices the screens cannot save to, refused as S refuses them.
      {with_answer(0, "KYBD:"), "1: Bad file mode (question: " + name_prompt + ")"},
      {with_answer(0, "lpt1:"), "1: Bad file name (question: " + name_prompt + ")"},
      {with_answer(0, "COM1:"), "1: Bad file name (question: " + name_prompt + ")"},
      {with_answer(0, "PIPE:"), "1: Feature removed (question: " + name_prompt + ")"},
  };
  for (const Case& c : cases) {
    write_file(dir.file("a.txt"), c.script);
    ProcessResult r = batch({"a.txt"});
    EXPECT_EQ(r.exit_status, 1) << c.message;
    EXPECT_EQ(r.err, "a.txt:" + c.message + "\n");
    EXPECT_EQ(r.out, "");
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
      EXPECT_EQ(entry.path().filename(), "a.txt") << c.message;
  }
  ProcessResult missing = batch({"none.txt"});
  EXPECT_EQ(missing.exit_status, 1);
  EXPECT_EQ(missing.err.rfind("none.txt: cannot read: ", 0), 0u) << missing.err;
  ProcessResult usage = batch({});
  EXPECT_EQ(usage.exit_status, 2);
  EXPECT_NE(usage.err.find("kestrin --batch FILE..."), std::string::npos);
}

// A fault of the curve computation ends its file with the screens' message,
// as a failed save does; the next file is entered all the same.
TEST_F(Batch, ACurveFaultEndsOnlyItsFile) {
  struct Case {
    std::string script;
    std::string message;
  };
  const Case cases[] = {
      // A plate current typed twice.
      {with_answers({{0, "BAD"}, {10, ".125,.125,.375,.5,.625,.75,.875,1"}}), "Division by zero"},
      // ... with its grid voltages too: 0/0.
      {with_answers({{0, "BAD"},
                     {10, ".125,.125,.375,.5,.625,.75,.875,1"},
                     {11, "0,0,10.5,16,22,28.5,35,42"},
                     {12, "-4,-4,5.25,10,15,20.25,25.5,31"}}),
       "Overflow"},
      {with_answers({{0, "BAD"}, {11, "0,5,10.5,16,22,28.5,35,3E38"}}), "Overflow"},
  };
  write_file(dir.file("x500.txt"), example_script("\n"));
  for (const Case& c : cases) {
    write_file(dir.file("bad.txt"), c.script);
    std::filesystem::remove(dir.file("X500.TUB"));
    ProcessResult r = batch({"bad.txt", "x500.txt"});
    EXPECT_EQ(r.exit_status, 1) << c.message;
    EXPECT_EQ(r.err, "bad.txt: BAD.TUB not saved: " + c.message + "\n");
    EXPECT_EQ(read_file(dir.file("X500.TUB")), example_file()) << c.message;
    EXPECT_EQ(names(), (std::vector<std::string>{"X500.TUB", "bad.txt", "x500.txt"}));
  }
}

// SCRN: and CONS: write the records to standard output, as in a redirected
// run, one file's after the other's; no file is made.
TEST_F(Batch, TheScreenAndTheConsoleAreStandardOutput) {
  write_file(dir.file("scrn.txt"), with_answer(0, "SCRN:"));
  write_file(dir.file("cons.txt"), with_answer(0, "cons:"));
  ProcessResult r = batch({"scrn.txt", "cons.txt"});
  EXPECT_EQ(r.exit_status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  auto named = [](const std::string& name) {
    std::string file = example_file();
    return file.replace(file.find("\"X500\""), 6, "\"" + name + "\"");
  };
  EXPECT_EQ(r.out, named("SCRN:") + named("cons:"));
  EXPECT_EQ(names(), (std::vector<std::string>{"cons.txt", "scrn.txt"}));
}

// A standard output that does not take the records fails that file alone.
TEST_F(Batch, AStandardOutputThatRefusesTheRecords) {
  write_file(dir.file("scrn.txt"), with_answer(0, "SCRN:"));
  write_file(dir.file("cons.txt"), with_answer(0, "CONS:"));
  write_file(dir.file("x500.txt"), example_script("\n"));
  ASSERT_EQ(mknod(dir.file("full").c_str(), S_IFCHR | 0600, makedev(1, 7)), 0);
  ProcessOptions closed_pipe;
  closed_pipe.output_to_closed_pipe = true;
  ProcessOptions full_device;
  full_device.output_file = dir.file("full");
  for (const ProcessOptions& options : {closed_pipe, full_device}) {
    std::filesystem::remove(dir.file("X500.TUB"));
    ProcessResult r = batch({"scrn.txt", "cons.txt", "x500.txt"}, options);
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_EQ(r.err,
              "scrn.txt: SCRN:.TUB not saved: Device I/O error\n"
              "cons.txt: CONS:.TUB not saved: Device I/O error\n");
    EXPECT_EQ(read_file(dir.file("X500.TUB")), example_file());
  }
}

// A file over the size limit is a full disk, as on the screens: the next
// file is tried, and no temporary is left.
TEST_F(Batch, AFileSizeLimitIsAFullDisk) {
  write_file(dir.file("x500.txt"), example_script("\n"));
  write_file(dir.file("x501.txt"), with_answer(0, "X501"));
  ProcessResult r =
      run_process({"/bin/sh", "-c",
                   "ulimit -f 0; exec " + emulator_prefix() + kestrin_binary() +
                       " --batch x500.txt x501.txt"},
                  "", dir.path());
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_EQ(r.err,
            "x500.txt: X500.TUB not saved: Disk full\n"
            "x501.txt: X501.TUB not saved: Disk full\n");
  EXPECT_EQ(names(), (std::vector<std::string>{"x500.txt", "x501.txt"}));
}

// A terminating signal at the moment the temporary exists removes it and
// ends the run by that signal.
TEST_F(Batch, ASignalDuringTheSaveLeavesNoTemporary) {
  write_file(dir.file("x500.txt"), example_script("\n"));
  for (int signal_number : {SIGHUP, SIGINT, SIGTERM, SIGUSR1}) {
    ProcessOptions options;
    options.environment = {"KESTRIN_TEST_SIGNAL_AT_TEMPORARY=" + std::to_string(signal_number)};
    ProcessResult r = batch({"x500.txt"}, options);
    EXPECT_EQ(r.exit_status, 128 + signal_number);
    EXPECT_EQ(names(), std::vector<std::string>{"x500.txt"}) << signal_number;
  }
}

// Killed at any moment of a long batch, the run leaves the old or the new
// file of each tube, never a temporary.
TEST_F(Batch, KilledAtRandomItLeavesNoTemporary) {
  std::vector<std::string> files;
  for (int n = 0; n < 40; ++n) {
    // Appended, not concatenated: GCC 12 warns falsely of an overlap there.
    std::string tube = "T";
    tube += std::to_string(n);
    files.push_back(tube + ".txt");
    write_file(dir.file(files.back()), with_answer(0, tube));
  }
  // Moments spread over about the time one whole batch takes.
  const auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(batch(files).exit_status, 0);
  const auto whole = std::chrono::duration_cast<std::chrono::microseconds>(
      std::chrono::steady_clock::now() - start);
  std::vector<std::string> argv = {kestrin_binary(), "--batch"};
  argv.insert(argv.end(), files.begin(), files.end());
  argv = launch_command(argv);
  std::vector<char*> args;
  for (std::string& a : argv) args.push_back(a.data());
  args.push_back(nullptr);
  std::mt19937 random(26);
  std::uniform_int_distribution<std::chrono::microseconds::rep> moment(0, whole.count());
  const int signals[] = {SIGTERM, SIGINT, SIGHUP};
  int left_behind = 0, killed = 0;
  // Fewer under an emulator, where each run takes ten times as long.
  const int rounds = emulation_slowdown() == 1 ? 60 : 15;
  for (int round = 0; round < rounds; ++round) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    for (int stream : {0, 1, 2})
      posix_spawn_file_actions_addopen(&actions, stream, "/dev/null", stream == 0 ? O_RDONLY : O_WRONLY,
                                       0);
    posix_spawn_file_actions_addchdir_np(&actions, dir.path().c_str());
    pid_t pid;
    int spawned = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ASSERT_EQ(spawned, 0);
    std::this_thread::sleep_for(std::chrono::microseconds(moment(random)));
    kill(pid, signals[round % 3]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFSIGNALED(status)) ++killed;
    for (const std::string& name : names()) {
      if (!name.ends_with(".tmp")) continue;
      ++left_behind;
      std::filesystem::remove(dir.file(name));
    }
  }
  EXPECT_EQ(left_behind, 0) << "in " << killed << " runs killed";
  EXPECT_GT(killed, 0);
}

// An answers line gives what the screens make of the same keys: a Tab is
// blanks to the next multiple of 8, Ctrl-A and Delete are characters.
TEST_F(Batch, ALineIsWhatTheEditorMakesOfItsKeys) {
  const std::string script = with_answers({{1, "A\tIR\x01\x7f"}, {2, "4\t000"}});
  write_file(dir.file("keys.txt"), script);
  ProcessResult r = batch({"keys.txt"});
  ASSERT_EQ(r.exit_status, 0) << r.err;
  TempDir screens;
  ProcessResult typed = run_process({kestrin_binary()}, script + "S\nE\n", screens.path());
  ASSERT_EQ(typed.exit_status, 0) << typed.out;
  EXPECT_EQ(read_file(dir.file("X500.TUB")), read_file(screens.file("X500.TUB")));
  EXPECT_NE(read_file(dir.file("X500.TUB")).find("\"A       IR\x01\x7f\"\r\n"), std::string::npos);
}

}  // namespace
}  // namespace kestrin::testing
