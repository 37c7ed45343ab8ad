// The real program with both standard streams redirected.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "support/process.h"
#include "support/temp_dir.h"
#include "support/tube_example.h"

namespace kestrin::testing {
namespace {

std::string credits_and(const std::string& rest) {
  return "Kestrin: vacuum tube data entry for Velmor\r\n" + rest;
}

// What standard output shows for one whole pass: every printed line, every
// prompt with the accepted line behind it.
std::string expected_transcript() {
  const auto& a = example_answers();
  auto asked = [](const std::string& prompt, const std::string& answer) {
    return prompt + "\r\n? " + answer + "\r\n";
  };
  std::string t = credits_and(
      "Kestrin\r\nfor\r\nVelmor Version 2.0  (c) 2026\r\nENTER FOLLOWING TUBE PARAMETERS\r\n");
  t += asked("Enter Abbreviated Tube Name for DOS ASCII Data File", a[0]);
  t += asked("Enter Type of Cooling", a[1]);
  t += credits_and(asked("Max DC Plate Voltage", a[2]));
  t += asked("DC Plate Voltage LO for EGG Curve", a[3]);
  t += asked("DC Plate Voltage HI for EGG Curve", a[4]);
  t += asked("Enter Amplification Factor", a[5]);
  t += credits_and(asked("Enter Cath-Grid Capacitance in pF", a[6]));
  t += asked("Enter Plate-Grid Capacitance in pF", a[7]);
  t += asked("Enter Max Plate Dissipation", a[8]);
  t += asked("Enter Max Grid Dissipation", a[9]);
  t += credits_and(asked("Enter the 8 IB (Amps) Data Points Lowest to Highest", a[10]));
  t += asked("Enter the 8 corresponding Grid Voltage @ EBLow", a[11]);
  t += asked("Enter the 8 corresponding Grid Voltage @ EBHi", a[12]);
  t += asked("Enter the 8 corresponding Grid Current @ EBLow", a[13]);
  t += asked("Enter the 8 corresponding Grid Current @ EBHi", a[14]);
  return t;
}

class Redirected : public ::testing::Test {
 protected:
  TempDir dir;
  ProcessResult run(const std::string& input) {
    return run_process({kestrin_binary()}, input, dir.path());
  }
};

TEST_F(Redirected, WholePassWithEveryLineEnd) {
  for (const std::string line_end : {"\r", "\n", "\r\n"}) {
    SCOPED_TRACE(::testing::PrintToString(line_end));
    std::filesystem::remove(dir.file("X500.TUB"));
    ProcessResult r = run(example_script(line_end) + "SE");
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_EQ(read_file(dir.file("X500.TUB")), example_file());
    const std::string screens = expected_transcript();
    EXPECT_EQ(r.out.substr(0, screens.size()), screens);
    // Then the menu: the frame pieces, the title and the labels, one print each.
    EXPECT_NE(r.out.find(" Select Entry \r\nS\r\nave File\r\nN\r\new  File\r\nE\r\nxit Prog\r\n",
                         screens.size()),
              std::string::npos);
    EXPECT_EQ(r.err, "");
  }
}

TEST_F(Redirected, SaveTwiceThenNewTubeKeepsTheFirstFile) {
  std::string second = example_script("\n");
  second.replace(0, 4, "Y600");
  ProcessResult r = run(example_script("\n") + "ss" + "n" + second + "SE");
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_EQ(read_file(dir.file("X500.TUB")), example_file());
  std::string y600 = example_file();
  y600.replace(y600.find("\"X500\""), 6, "\"Y600\"");
  EXPECT_EQ(read_file(dir.file("Y600.TUB")), y600);
}

TEST_F(Redirected, EndOfInputDuringAReadStopsWithReport) {
  ProcessResult r = run("X500\nAIR\n40");
  EXPECT_EQ(r.exit_status, 255);
  // The unfinished line was never accepted, so it is not in the transcript.
  const std::string tail = r.out.substr(r.out.rfind("Max DC Plate Voltage"));
  EXPECT_TRUE(std::regex_match(
      tail,
      std::regex("Max DC Plate Voltage\r\n\\? \r\nInput past end of file in module KESTRINE at "
                 "address [0-9A-F]{4}:[0-9A-F]{4}\r\n")))
      << ::testing::PrintToString(tail);
  EXPECT_FALSE(std::filesystem::exists(dir.file("X500.TUB")));
}

TEST_F(Redirected, EndOfInputInTheMenuEndsNormally) {
  ProcessResult r = run(example_script("\n"));
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_FALSE(std::filesystem::exists(dir.file("X500.TUB")));
}

TEST_F(Redirected, RefusedLineIsAskedAgain) {
  std::string script = example_script("\n");
  script.replace(script.find("4000\n"), 5, "12abc\n1E39\n4000\n");
  ProcessResult r = run(script + "SE");
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_NE(r.out.find("? 12abc\r\n\r\nRedo from start\r\n? 1E39\r\n\r\nOverflow\r\nRedo from "
                       "start\r\n? 4000\r\n"),
            std::string::npos)
      << r.out;
  EXPECT_EQ(read_file(dir.file("X500.TUB")), example_file());
}

TEST_F(Redirected, NamesAndTextsReachTheFileAsTyped) {
  struct Case {
    std::string name, cooling;
    int status;
    std::string file, line16, line17, report;
  } cases[] = {
      {"x500", "AIR", 0, "X500.TUB", "\"x500\"", "\"AIR\"", ""},
      {"ABCDEFGH", "\"Forced Air, Water\"", 0, "ABCDEFGH.TUB", "\"ABCDEFGH\"",
       "\"Forced Air, Water\"", ""},
      {"Q1", "", 0, "Q1.TUB", "\"Q1\"", "\"\"", ""},
      {"Q2", "say \"hi\"", 0, "Q2.TUB", "\"Q2\"", "\"say \"hi\"\"", ""},
      {"ABCDEFGHI", "AIR", 255, "", "", "", "Bad file name"},
      {"", "AIR", 255, "", "", "", "Bad file name"},
      {"A.B", "AIR", 255, "", "", "", "Bad file name"},
      {"NOSUCH\\X", "AIR", 255, "", "", "", "Path not found"},
      {"D:X", "AIR", 255, "", "", "", "Device unavailable"},
      {"KYBD:", "AIR", 255, "", "", "", "Bad file mode"},
      {"PIPE:", "AIR", 255, "", "", "", "Feature removed"},
      {"LPT1:", "AIR", 255, "", "", "", "Bad file name"},
      {"COM1:", "AIR", 255, "", "", "", "Bad file name"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string script = example_script("\n");
    script.replace(0, script.find("\n4000\n"), c.name + "\n" + c.cooling);
    ProcessResult r = run(script + "SE");
    EXPECT_EQ(r.exit_status, c.status);
    if (c.status == 0) {
      std::string content = read_file(dir.file(c.file));
      EXPECT_NE(content.find("\r\n" + c.line16 + "\r\n" + c.line17 + "\r\n\"\"\r\n"),
                std::string::npos)
          << content;
    } else {
      EXPECT_NE(r.out.find("\r\n" + c.report + " in module KESTRINE at address "),
                std::string::npos)
          << r.out;
    }
  }
  // Nothing but the files of the accepted names was made.
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
    files += !!entry.exists();
  EXPECT_EQ(files, 4);
}

TEST_F(Redirected, ConsDeviceSendsTheRecordsToStandardOutput) {
  std::string script = example_script("\n");
  ProcessResult r = run("CONS:" + script.substr(4) + "SE");
  EXPECT_EQ(r.exit_status, 0);
  std::string records = example_file();
  records.replace(records.find("\"X500\""), 6, "\"CONS:\"");
  EXPECT_NE(r.out.find(records), std::string::npos) << r.out;
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST_F(Redirected, CurveFaultsStopBeforeTheMenu) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> changes;
    const char* report;
  } cases[] = {
      {"equal currents, different low grid voltages",
       {{".125,.25,", ".125,.125,"}},
       "Division by zero"},
      {"equal currents, equal low grid voltages",
       {{".125,.25,.375,", ".125,.125,.375,"}, {"\n0,5,10.5,", "\n0,0,10.5,"}},
       "Overflow"},
      {"plate voltage 0", {{"\n2000\n", "\n0\n"}}, "Overflow"},
      {"a slope beyond the single range", {{"0,5,10.5,16,", "0,5,3E38,16,"}}, "Overflow"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string script = example_script("\n");
    for (const auto& [from, to] : c.changes) {
      std::size_t at = script.find(from);
      ASSERT_NE(at, std::string::npos);
      script.replace(at, from.size(), to);
    }
    ProcessResult r = run(script + "SE");
    EXPECT_EQ(r.exit_status, 255);
    EXPECT_NE(r.out.find(std::string("\r\n") + c.report + " in module KESTRINE at address "),
              std::string::npos);
    EXPECT_EQ(r.out.find("Select Entry"), std::string::npos);
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
  }
}

TEST_F(Redirected, BreakByteEndsWithoutPrompt) {
  ProcessResult r = run("X5\x03");
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_EQ(r.out.substr(r.out.size() - 9), "? *Break*");
}

TEST(Arguments, HelpVersionAndUsage) {
  struct Case {
    std::vector<std::string> args;
    int status;
    bool to_stdout;
    std::string starts;
  } cases[] = {
      {{"--help"}, 0, true, "usage: kestrin"}, {{"--version"}, 0, true, "kestrin "},
      {{"-x"}, 2, false, "usage: kestrin"},    {{"--help", "extra"}, 2, false, "usage: kestrin"},
      {{"X500"}, 2, false, "usage: kestrin"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> argv = {kestrin_binary()};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    ProcessResult r = run_process(argv, "");
    EXPECT_EQ(r.exit_status, c.status) << c.args[0];
    const std::string& shown = c.to_stdout ? r.out : r.err;
    EXPECT_EQ(shown.rfind(c.starts, 0), 0u) << shown;
    EXPECT_EQ((c.to_stdout ? r.err : r.out), "");
  }
}

}  // namespace
}  // namespace kestrin::testing
