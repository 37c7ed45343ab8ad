// SPDX-License-Identifier: MIT
// --batch: each answers file entered strictly and saved as S saves it; the
// first refused answer named with its file, line and question, nothing
// written for that file, and the next file entered all the same.
#include <gtest/gtest.h>

#include <filesystem>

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

class Batch : public ::testing::Test {
 protected:
  TempDir dir;
  ProcessResult batch(std::vector<std::string> files) {
    files.insert(files.begin(), {kestrin_binary(), "--batch"});
    return run_process(files, "", dir.path());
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
  ProcessResult r = batch({"bad.txt", "good.txt"});
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err,
            "bad.txt:11: Redo from start (question: Enter the 8 IB (Amps) Data Points Lowest to "
            "Highest)\n");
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
      {with_answer(3, "1e99"), "4: Overflow (question: DC Plate Voltage LO for EGG Curve)"},
      {with_answer(5, "160,1"), "6: Redo from start (question: Enter Amplification Factor)"},
      {example_script("\n").substr(0, 19),  // four answers
       "5: the answers end before the question (question: DC Plate Voltage HI for EGG Curve)"},
      {example_script("\n") + "S\nN\n",
       "17: only S and E may follow the fifteen answers, found \"N\""},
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

}  // namespace
}  // namespace kestrin::testing
