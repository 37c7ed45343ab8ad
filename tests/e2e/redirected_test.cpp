// SPDX-License-Identifier: MIT
// The real program with both standard streams redirected.
#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "support/process.h"
#include "support/temp_dir.h"
#include "support/tube_example.h"

namespace kestrin::testing {
namespace {

// Feeds whole keyboard sessions to the real binary through a pipe and checks the transcript, the
// exit status and the saved file against the example's known bytes. Most scripts are the example
// answers with a small replacement, followed by the menu keys S to save and E to leave. Later
// tests change the surroundings instead: closed or full standard streams, directories where a file
// cannot be replaced, and command line arguments. Faults that stop a session give status 255,
// while the menu's exit gives 0.
std::string credits_and(const std::string& rest) {
  return "Kestrin: vacuum tube data entry for Velmor\r\n" + rest;
}

// What standard output shows for one whole pass: every printed line, every
// prompt with the accepted line behind it.
std::string expected_transcript() {
  // The answers are taken by index in the order of the questions. The credits line returns before
  // answers 2, 6 and 10, where a new group of questions begins.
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

// GoogleTest builds a new fixture for each test, so each begins with an empty directory. Loops
// inside a test share it and have to clear away what an earlier round saved.
class Redirected : public ::testing::Test {
 protected:
  TempDir dir;
  ProcessResult run(const std::string& input) {
    return run_process({kestrin_binary()}, input, dir.path());
  }
};

TEST_F(Redirected, WholePassWithEveryLineEnd) {
  // CR LF has to count as one line end. If the LF were taken as a second one, it would answer the
  // next question with an empty line and shift the rest of the script.
  for (const std::string line_end : {"\r", "\n", "\r\n"}) {
    SCOPED_TRACE(::testing::PrintToString(line_end));
    // Without this, the file of an earlier round could pass for the one this round should write.
    std::filesystem::remove(dir.file("X500.TUB"));
    ProcessResult r = run(example_script(line_end) + "SE");
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_EQ(read_file(dir.file("X500.TUB")), example_file());
    const std::string screens = expected_transcript();
    // Compares the beginning exactly; the menu is then looked for only behind it, so no earlier
    // text can match.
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
  // The script begins with the tube name, so replacing its first 4 characters renames the tube and
  // leaves the other answers alone.
  second.replace(0, 4, "Y600");
  // The lower-case keys show that the menu takes either case. The second s saves over a file that
  // already exists.
  ProcessResult r = run(example_script("\n") + "ss" + "n" + second + "SE");
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_EQ(read_file(dir.file("X500.TUB")), example_file());
  std::string y600 = example_file();
  y600.replace(y600.find("\"X500\""), 6, "\"Y600\"");
  EXPECT_EQ(read_file(dir.file("Y600.TUB")), y600);
}

TEST_F(Redirected, EndOfInputDuringAReadStopsWithReport) {
  // The input stops in the middle of the third answer: "40" has no line end and must not be taken
  // as 40.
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
  // There is no S in this script, so the tube is dropped without a file. Unlike the end of input
  // at a question, this is a normal end with status 0.
  ProcessResult r = run(example_script("\n"));
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_FALSE(std::filesystem::exists(dir.file("X500.TUB")));
}

TEST_F(Redirected, RefusedLineIsAskedAgain) {
  std::string script = example_script("\n");
  // One answer becomes three lines. 12abc is no number, and 1E39 is above the largest single,
  // about 3.4E38; both are refused and the question waits for 4000. The saved file must then show
  // no trace of them.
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
    // Replaces the first two answers together, up to the line end before 4000, so the cooling text
    // can be empty or hold quotes and commas.
    script.replace(0, script.find("\n4000\n"), c.name + "\n" + c.cooling);
    ProcessResult r = run(script + "SE");
    EXPECT_EQ(r.exit_status, c.status);
    if (c.status == 0) {
      std::string content = read_file(dir.file(c.file));
      // The file name is put in upper case, but the record keeps the name as typed: x500 goes to
      // X500.TUB and stays "x500" inside. Quotes around a whole answer are dropped and written
      // anew; quotes within it are kept without doubling.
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
  // One file for each row with status 0. The names differ, so none overwrites another; a new
  // accepted row raises this number.
  EXPECT_EQ(files, 4);
}

TEST_F(Redirected, ConsDeviceSendsTheRecordsToStandardOutput) {
  std::string script = example_script("\n");
  // The cut takes off the 4 characters of X500, making CONS: the tube name. The records then
  // appear among the screen text, byte for byte as a file would hold them.
  ProcessResult r = run("CONS:" + script.substr(4) + "SE");
  EXPECT_EQ(r.exit_status, 0);
  std::string records = example_file();
  records.replace(records.find("\"X500\""), 6, "\"CONS:\"");
  EXPECT_NE(r.out.find(records), std::string::npos) << r.out;
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST_F(Redirected, CurveFaultsStopBeforeTheMenu) {
  // A slope is the step in grid voltage over the step in current. With equal currents, 5 / 0
  // reports a division by zero but 0 / 0 an overflow. In the last case 3E38 still fits a single
  // and is accepted, but divided by the current step of .125 it gives 2.4E39, which does not.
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
      // A pattern that no longer occurs in the example would leave the script without its fault,
      // so the test stops here.
      ASSERT_NE(at, std::string::npos);
      script.replace(at, from.size(), to);
    }
    ProcessResult r = run(script + "SE");
    EXPECT_EQ(r.exit_status, 255);
    EXPECT_NE(r.out.find(std::string("\r\n") + c.report + " in module KESTRINE at address "),
              std::string::npos);
    // The fault must come before the menu is drawn, so the S in the script never gets to save
    // anything.
    EXPECT_EQ(r.out.find("Select Entry"), std::string::npos);
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
  }
}

TEST_F(Redirected, BreakByteEndsWithoutPrompt) {
  // Byte 3 is Ctrl-C. The two characters before it were never accepted as a line, so the
  // transcript ends with the 9 characters of "? *Break*" and does not show them.
  ProcessResult r = run("X5\x03");
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_EQ(r.out.substr(r.out.size() - 9), "? *Break*");
}

// A closed standard stream is not a free number: with standard output
// closed, the save's temporary file once took descriptor 1 and received the
// screen text in place of the records. A closed stream is the null device.
TEST_F(Redirected, ClosedStandardStreamIsTheNullDevice) {
  struct Case {
    int closed;
    std::string name;
    int status;
    bool saved;
  } cases[] = {
      {0, "X500", 255, false},  // no input: the first line ends at once
      {1, "X500", 0, true},
      {2, "X500", 0, true},
      {1, "CONS:", 0, false},  // the records go where the screen text goes
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.closed);
    SCOPED_TRACE(c.name);
    std::filesystem::remove(dir.file("X500.TUB"));
    ProcessOptions options;
    options.working_directory = dir.path();
    options.closed_stream = c.closed;
    std::string script = example_script("\n");
    script.replace(0, 4, c.name);
    ProcessResult r = run_process({kestrin_binary()}, script + "SE", options);
    EXPECT_EQ(r.exit_status, c.status);
    EXPECT_EQ(r.err, "");
    if (c.saved) {
      EXPECT_EQ(read_file(dir.file("X500.TUB")), example_file());
    }
    // With standard input closed, the very first question meets the end of the input, even though
    // a full script was supplied.
    if (c.closed == 0) {
      EXPECT_NE(r.out.find("\r\n? \r\nInput past end of file in module KESTRINE"),
                std::string::npos)
          << r.out;
    }
    // With descriptor 1 closed there is no screen text to compare; in the other cases it must
    // still begin with the credits.
    if (c.closed != 1) {
      EXPECT_EQ(r.out.rfind(credits_and(""), 0), 0u) << r.out;
    }
    int entries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
      entries += !!entry.exists();
    // Counting the entries also catches a temporary file left next to the saved one.
    EXPECT_EQ(entries, c.saved ? 1 : 0);
  }
}

// A standard output that takes nothing: the screen text is lost without
// consequence, records sent to the console devices stop the run, and the
// report, which standard output does not take either, reaches standard error.
TEST_F(Redirected, FullStandardOutput) {
  struct Case {
    std::string name;
    int status;
    bool report;
  } cases[] = {
      {"X500", 0, false},
      {"CONS:", 255, true},
      {"CON", 255, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(dir.file("X500.TUB"));
    ProcessOptions options;
    options.working_directory = dir.path();
    // On Linux each write to this device fails for lack of space, while opening it succeeds.
    options.output_file = "/dev/full";
    std::string script = example_script("\n");
    script.replace(0, 4, c.name);
    ProcessResult r = run_process({kestrin_binary()}, script + "SE", options);
    EXPECT_EQ(r.exit_status, c.status);
    if (c.report) {
      // On standard error the report ends in a plain LF, not the CR LF of the screen text.
      EXPECT_TRUE(
          std::regex_match(r.err, std::regex("Device I/O error in module KESTRINE at address "
                                             "[0-9A-F]{4}:[0-9A-F]{4}\n")))
          << ::testing::PrintToString(r.err);
      EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
    } else {
      EXPECT_EQ(r.err, "");
      EXPECT_EQ(read_file(dir.file("X500.TUB")), example_file());
    }
  }
}

// A signal that ends the program right after the temporary file is made
// (raised there by a test-only hook, so it lands in that window every time)
// removes it, and the old file stays.
TEST_F(Redirected, SignalRightAfterTheTemporaryIsMadeRemovesIt) {
  for (int signal_number : {SIGHUP, SIGINT, SIGTERM}) {
    SCOPED_TRACE(signal_number);
    write_file(dir.file("X500.TUB"), "old");
    ProcessOptions options;
    options.working_directory = dir.path();
    options.environment = {"KESTRIN_TEST_SIGNAL_AT_TEMPORARY=" + std::to_string(signal_number)};
    ProcessResult r = run_process({kestrin_binary()}, example_script("\n") + "SE", options);
    EXPECT_EQ(r.exit_status, 128 + signal_number);
    EXPECT_EQ(read_file(dir.file("X500.TUB")), "old");
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
      names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"X500.TUB"});
  }
}

// A file the user may write, where no temporary file can take its place: in
// a directory the user may not write, and in a sticky directory where the
// file is someone else's. It is rewritten where it stands, so it keeps its
// owner, its inode and its hard links. The program is copied to where that
// user can run it, and the copy starts through the emulator as the original
// would.
TEST(RedirectedAsAnotherUser, WritableFileThatCannotBeReplacedIsRewrittenInPlace) {
  // Root is needed to give files to another user and to start the program under that user's id.
  if (geteuid() != 0) GTEST_SKIP() << "needs root to run the program as another user";
  const passwd* nobody = getpwnam("nobody");
  if (!nobody) GTEST_SKIP() << "there is no user nobody";
  TempDir dir;
  // The other user must be able to pass through this directory to reach the program and the case
  // directories.
  ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
  const std::string binary = dir.file("kestrin");
  std::filesystem::copy_file(kestrin_binary(), binary);
  ASSERT_EQ(chmod(binary.c_str(), 0755), 0);
  // In "locked", root owns the directory, so nobody can write the file but cannot create one
  // beside it. In the sticky directories nobody can create files, but may not rename one over a
  // file that belongs to root.
  struct Case {
    std::string directory;
    mode_t directory_mode;
    bool users_file;
    mode_t file_mode;
  } cases[] = {
      {"locked", 0755, true, 0644},
      {"sticky", 01777, false, 0666},
      // The temporary takes these bits too, and must still be read back.
      {"sticky-write-only", 01777, false, 0222},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.directory);
    const std::string where = dir.file(c.directory);
    const std::string file = where + "/X500.TUB";
    std::filesystem::create_directory(where);
    ASSERT_EQ(chmod(where.c_str(), c.directory_mode), 0);
    // If the rewrite did not cut the file to its new length, a tail of these bytes would remain
    // and the comparison would fail.
    write_file(file, std::string(500, 'o'));  // longer than the new file
    if (c.users_file) {
      ASSERT_EQ(chown(file.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
    }
    // Set explicitly, because the mode of a newly written file depends on the umask of the test
    // run.
    ASSERT_EQ(chmod(file.c_str(), c.file_mode), 0);
    // The second name tells a rewrite from a replacement: after a rename it would still lead to
    // the old inode with the old bytes.
    ASSERT_EQ(link(file.c_str(), (where + "/LINK.TUB").c_str()), 0);
    struct stat before {};
    ASSERT_EQ(stat(file.c_str(), &before), 0);

    ProcessOptions options;
    options.working_directory = where;
    options.user = nobody->pw_uid;
    options.group = nobody->pw_gid;
    options.copy_of_program = true;
    ProcessResult r = run_process({binary}, example_script("\n") + "SE", options);
    EXPECT_EQ(r.exit_status, 0) << r.out.substr(r.out.size() > 200 ? r.out.size() - 200 : 0);
    // Root reads the file here, so the mode 0222 is no obstacle to the test itself.
    EXPECT_EQ(read_file(file), example_file());
    EXPECT_EQ(read_file(where + "/LINK.TUB"), example_file());
    struct stat after {};
    ASSERT_EQ(stat(file.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_mode, before.st_mode);
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(where))
      names.push_back(entry.path().filename().string());
    // A directory is listed in no fixed order, so the names are sorted before the comparison. Just
    // these two may remain, without a temporary file.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"LINK.TUB", "X500.TUB"}));
  }
}

// In a sticky world-writable directory (as /tmp is) a symbolic link is
// followed only when it is the saver's or the directory owner's, as the
// kernel's protected_symlinks has it; another user's link planted there
// under the file's name stops the save and nothing is written anywhere.
TEST(RedirectedAsRoot, PlantedLinkInAStickyDirectoryIsNotFollowed) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to give a link to another user";
  const passwd* nobody = getpwnam("nobody");
  if (!nobody) GTEST_SKIP() << "there is no user nobody";
  TempDir dir;
  struct Case {
    const char* what;
    uid_t directory_owner;
    uid_t link_owner;
    bool dangling;
    bool followed;
  } cases[] = {
      {"another's link", 0, nobody->pw_uid, false, false},
      {"another's dangling link", 0, nobody->pw_uid, true, false},
      {"the saver's own link", 0, 0, false, true},
      {"the directory owner's link", nobody->pw_uid, nobody->pw_uid, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string shared = dir.file(std::string("shared-") + std::to_string(&c - cases));
    const std::string target = shared + "-target";
    std::filesystem::create_directory(shared);
    ASSERT_EQ(chown(shared.c_str(), c.directory_owner, 0), 0);
    ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
    if (!c.dangling) write_file(target, "the saver's own file");
    const std::string link = shared + "/X500.TUB";
    std::filesystem::create_symlink(target, link);
    ASSERT_EQ(lchown(link.c_str(), c.link_owner, 0), 0);

    ProcessResult r = run_process({kestrin_binary()}, example_script("\n") + "SE", shared);
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    if (c.followed) {
      EXPECT_EQ(r.exit_status, 0);
      EXPECT_EQ(read_file(target), example_file());
    } else {
      EXPECT_EQ(r.exit_status, 255);
      EXPECT_NE(r.out.find("Path/File access error in module KESTRINE"), std::string::npos)
          << r.out.substr(r.out.size() > 200 ? r.out.size() - 200 : 0);
      if (c.dangling)
        EXPECT_FALSE(std::filesystem::exists(target));
      else
        EXPECT_EQ(read_file(target), "the saver's own file");
      std::vector<std::string> names;
      for (const auto& entry : std::filesystem::directory_iterator(shared))
        names.push_back(entry.path().filename().string());
      EXPECT_EQ(names, std::vector<std::string>{"X500.TUB"});
    }
  }
}

// The same rule for a directory on the way: another's link SUB planted in a
// sticky world-writable directory is not followed by a save of SUB\X500,
// nor is the saver's own link to it; a real directory matched in another
// letter case still is.
TEST(RedirectedAsRoot, PlantedDirectoryLinkOnTheWayIsNotFollowed) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to give a link to another user";
  const passwd* nobody = getpwnam("nobody");
  if (!nobody) GTEST_SKIP() << "there is no user nobody";
  TempDir dir;
  const std::string shared = dir.file("shared");
  const std::string victim = dir.file("victim");
  std::filesystem::create_directory(shared);
  std::filesystem::create_directory(victim);
  ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
  std::filesystem::create_symlink(victim, shared + "/SUB");
  ASSERT_EQ(lchown((shared + "/SUB").c_str(), nobody->pw_uid, nobody->pw_gid), 0);
  std::filesystem::create_symlink(shared + "/SUB", dir.file("MINE"));
  std::filesystem::create_directory(shared + "/data");
  const std::string rest = example_script("\n").substr(5) + "SE";
  for (const std::string typed : {"SUB\\X500", "..\\MINE\\X500"}) {
    SCOPED_TRACE(typed);
    ProcessResult r = run_process({kestrin_binary()}, typed + "\n" + rest, shared);
    EXPECT_EQ(r.exit_status, 255);
    EXPECT_NE(r.out.find("Path/File access error in module KESTRINE"), std::string::npos)
        << r.out.substr(r.out.size() > 200 ? r.out.size() - 200 : 0);
  }
  EXPECT_TRUE(std::filesystem::is_empty(victim));
  ProcessResult r = run_process({kestrin_binary()}, "DATA\\x500\n" + rest, shared);
  EXPECT_EQ(r.exit_status, 0);
  std::string expected = example_file();
  expected.replace(expected.find("\"X500\""), 6, "\"DATA\\x500\"");
  EXPECT_EQ(read_file(shared + "/data/X500.TUB"), expected);
}

TEST(Arguments, HelpVersionAndUsage) {
  // Help is an answer only when it stands alone; with a further word it is wrong usage, with
  // status 2. A bare tube name is refused too, since names are asked for in the session.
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
    // The other stream must be empty, so the usage text appears on one of them and not on both.
    EXPECT_EQ((c.to_stdout ? r.err : r.out), "");
  }
}

}  // namespace
}  // namespace kestrin::testing
