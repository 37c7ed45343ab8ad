// SPDX-License-Identifier: MIT
// --answers and --edit with the real program: the answers typed back give
// the file, a hand-edited table is refused with its lines named (--edit
// opens it with the nearest values), and the four screens opened on a file
// keep every answer not touched.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <sstream>

#include "support/process.h"
#include "support/pty_terminal.h"
#include "support/temp_dir.h"
#include "support/tube_example.h"

namespace kestrin::testing {
namespace {

std::vector<std::string> crlf_lines(const std::string& file) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = file.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(file.substr(start, end - start));
  return lines;
}

// The file the worked example gives typed afresh with its twelfth answer
// (the low plate voltage's grid voltages) as given.
std::string typed_afresh_with_low_grid_voltages(const std::string& line) {
  std::vector<std::string> answers = example_answers();
  answers[11] = line;
  std::string script;
  for (const std::string& a : answers) script += a + "\n";
  TempDir fresh;
  ProcessResult typed = run_process({kestrin_binary()}, script + "S\nE\n", fresh.path());
  EXPECT_EQ(typed.exit_status, 0);
  return read_file(fresh.file("X500.TUB"));
}

class Answers : public ::testing::Test {
 protected:
  TempDir dir;
  ProcessResult kestrin(std::vector<std::string> arguments, const std::string& input = "") {
    arguments.insert(arguments.begin(), kestrin_binary());
    return run_process(arguments, input, dir.path());
  }
};

TEST_F(Answers, TypedBackTheyGiveTheFile) {
  write_file(dir.file("X500.TUB"), example_file());
  ProcessResult answers = kestrin({"--answers", "X500.TUB"});
  ASSERT_EQ(answers.exit_status, 0) << answers.err;
  EXPECT_EQ(answers.err, "");
  EXPECT_EQ(answers.out.substr(answers.out.size() - 4), "S\nE\n");
  std::filesystem::remove(dir.file("X500.TUB"));
  ProcessResult typed = kestrin({}, answers.out);
  EXPECT_EQ(typed.exit_status, 0) << typed.err;
  EXPECT_EQ(read_file(dir.file("X500.TUB")), example_file());
}

TEST_F(Answers, HandEditedTableIsRefusedWithItsLines) {
  std::string file = example_file();
  file.replace(file.find(".375,.5,44,-6,-6,"), 17, ".375,.5,44,-6,-6.5,");
  file.replace(file.find(",.2393,"), 7, ",.2493,");
  write_file(dir.file("EDITED.TUB"), file);
  const std::string lost =
      "EDITED.TUB: line 8: no typed values give this line\n"
      "EDITED.TUB: line 11: no typed values give this line\n";
  ProcessResult r = kestrin({"--answers", "EDITED.TUB"});
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, lost);
  ProcessResult missing = kestrin({"--answers", "NONE.TUB"});
  EXPECT_EQ(missing.exit_status, 1);
  EXPECT_NE(missing.err.find("NONE.TUB: cannot read: "), std::string::npos) << missing.err;
}

// --edit opens the same file with the values as read back, names its lost
// lines before the screens and again at the end, and S saves a file that
// opens again.
TEST_F(Answers, HandEditedTableOpensWithTheNearestValues) {
  std::string file = example_file();
  file.replace(file.find(".375,.5,44,-6,-6,"), 17, ".375,.5,44,-6,-6.5,");
  write_file(dir.file("EDITED.TUB"), file);
  const std::string lost = "EDITED.TUB: line 8: no typed values give this line\n";
  ProcessResult r = kestrin({"--edit", "EDITED.TUB"}, std::string(15, '\n') + "S\nE\n");
  EXPECT_EQ(r.exit_status, 0) << r.err;
  EXPECT_EQ(r.err, lost + lost);
  // Outside the table every line comes back as it was; the table as the
  // points read back give it (an intercept no points give cannot stay).
  const std::vector<std::string> saved = crlf_lines(read_file(dir.file("X500.TUB")));
  const std::vector<std::string> edited = crlf_lines(file);
  ASSERT_EQ(saved.size(), 18u);
  for (std::size_t n = 0; n < saved.size(); ++n) {
    if (n >= 5 && n <= 11) continue;
    EXPECT_EQ(saved[n], edited[n]) << "line " << n + 1;
  }
  EXPECT_NE(saved[7], edited[7]);
  ProcessResult again = kestrin({"--answers", "X500.TUB"});
  EXPECT_EQ(again.exit_status, 0) << again.err;
}

class Edit : public ::testing::Test {
 protected:
  TempDir dir;
  std::unique_ptr<PtyTerminal> t;

  void start(const std::string& file) {
    PtyOptions options;
    options.argv = {kestrin_binary(), "--edit", file};
    options.directory = dir.path();
    t = std::make_unique<PtyTerminal>(options);
    ASSERT_TRUE(t->wait_for_text("? X500"));
    // What S writes is the screens' work, not the file left as it was.
    std::filesystem::remove(dir.file("X500.TUB"));
  }
  // Keys for the fifteen questions, then S and E.
  void answer(const std::string& keys) {
    t->write(keys);
    ASSERT_TRUE(t->wait_for_text("Select Entry"));
    t->write("s");
    ASSERT_TRUE(t->wait_until([&] { return std::filesystem::exists(dir.file("X500.TUB")); }));
    t->write("e");
    ASSERT_TRUE(t->wait_for_exit());
    EXPECT_EQ(t->exit_code(), 0);
  }
};

TEST_F(Edit, EveryAnswerKeptGivesTheSameBytes) {
  write_file(dir.file("X500.TUB"), example_file());
  start("X500.TUB");
  answer(std::string(15, '\r'));
  EXPECT_EQ(read_file(dir.file("X500.TUB")), example_file());
}

TEST_F(Edit, TheNextTubeStartsEmpty) {
  write_file(dir.file("X500.TUB"), example_file());
  start("X500.TUB");
  t->write(std::string(15, '\r'));
  ASSERT_TRUE(t->wait_for_text("Select Entry"));
  t->write("n");
  ASSERT_TRUE(t->wait_for_text("Enter Abbreviated Tube Name"));
  ASSERT_TRUE(t->wait_until([&] { return t->screen().row_text(14) == std::string(14, ' ') + "?"; }))
      << t->screen().row_text(14);
}

// Told from a tube data file by its shape, not by its line ends.
TEST_F(Edit, AnAnswersFileOpensTheSameWay) {
  for (const std::string line_end : {"\n", "\r\n"}) {
    write_file(dir.file("x500.txt"), example_script(line_end) + "S" + line_end + "E" + line_end);
    start("x500.txt");
    answer(std::string(15, '\r'));
    EXPECT_EQ(read_file(dir.file("X500.TUB")), example_file());
  }
}

// The sixth grid voltage at the low plate voltage, 28.5 made 29 (Ctrl-U, the
// line anew): only the two segments that meet at that point change.
TEST_F(Edit, OneAnswerChangedChangesOnlyItsRows) {
  write_file(dir.file("X500.TUB"), example_file());
  start("X500.TUB");
  answer(std::string(11, '\r') + "\x15" + "0,5,10.5,16,22,29,35,42\r" + std::string(3, '\r'));
  const std::vector<std::string> before = crlf_lines(example_file());
  const std::vector<std::string> after = crlf_lines(read_file(dir.file("X500.TUB")));
  ASSERT_EQ(after.size(), before.size());
  for (std::size_t n = 0; n < before.size(); ++n) {
    if (n + 1 == 10 || n + 1 == 11)
      EXPECT_NE(after[n], before[n]) << "line " << n + 1;
    else
      EXPECT_EQ(after[n], before[n]) << "line " << n + 1;
  }
  // The same as typing the changed tube afresh.
  EXPECT_EQ(typed_afresh_with_low_grid_voltages("0,5,10.5,16,22,29,35,42"),
            read_file(dir.file("X500.TUB")));
}

// --at N: the screens as Enter pressed on each of the first N-1 answers
// would leave them, cell text and cursor alike, and the mend then saves as
// from the start.
TEST(EditAt, StartsOnTheQuestionAsEnterWouldLeaveIt) {
  TempDir dir;
  write_file(dir.file("X500.TUB"), example_file());
  struct Seen {
    std::vector<std::string> rows;
    int row, column;
    bool operator==(const Seen&) const = default;
  };
  auto seen = [](const PtyTerminal& t) {
    Seen s{{}, t.screen().cursor_row(), t.screen().cursor_column()};
    for (int row = 1; row <= 25; ++row) s.rows.push_back(t.screen().row_text(row));
    return s;
  };
  // The answers the screens start with: those --answers gives back.
  ProcessResult recovered =
      run_process({kestrin_binary(), "--answers", "X500.TUB"}, "", dir.path());
  std::vector<std::string> shown;
  for (std::size_t start = 0, end; (end = recovered.out.find('\n', start)) != std::string::npos;
       start = end + 1)
    shown.push_back(recovered.out.substr(start, end - start));
  ASSERT_GE(shown.size(), 15u) << recovered.out;
  for (int n : {1, 2, 5, 12, 15}) {
    SCOPED_TRACE(n);
    const std::string awaited = "? " + shown[static_cast<std::size_t>(n - 1)];
    auto on_question = [&](const PtyTerminal& t) {
      return t.screen().row_text(t.screen().cursor_row()).ends_with(awaited);
    };
    PtyOptions options;
    options.argv = {kestrin_binary(), "--edit", "X500.TUB"};
    options.directory = dir.path();
    PtyTerminal entered(options);
    ASSERT_TRUE(entered.wait_for_text("? X500"));
    entered.write(std::string(static_cast<std::size_t>(n - 1), '\r'));
    ASSERT_TRUE(entered.wait_until([&] { return on_question(entered); }));
    options.argv = {kestrin_binary(), "--edit", "X500.TUB", "--at", std::to_string(n)};
    PtyTerminal at(options);
    ASSERT_TRUE(at.wait_until([&] { return on_question(at) && seen(at) == seen(entered); }))
        << "row " << at.screen().cursor_row() << ": "
        << at.screen().row_text(at.screen().cursor_row());
  }
  // The mend of OneAnswerChangedChangesOnlyItsRows, from question 12.
  PtyOptions options;
  options.argv = {kestrin_binary(), "--edit", "X500.TUB", "--at", "12"};
  options.directory = dir.path();
  PtyTerminal t(options);
  ASSERT_TRUE(t.wait_for_text("? 0,5,10.5,16,22,28.5,35,42"));
  std::filesystem::remove(dir.file("X500.TUB"));
  t.write(
      "\x15"
      "0,5,10.5,16,22,29,35,42\r" +
      std::string(3, '\r'));
  ASSERT_TRUE(t.wait_for_text("Select Entry"));
  t.write("s");
  ASSERT_TRUE(t.wait_until([&] { return std::filesystem::exists(dir.file("X500.TUB")); }));
  t.write("e");
  ASSERT_TRUE(t.wait_for_exit());
  EXPECT_EQ(typed_afresh_with_low_grid_voltages("0,5,10.5,16,22,29,35,42"),
            read_file(dir.file("X500.TUB")));
}

TEST(EditAt, OnlyAQuestionNumberIsTaken) {
  TempDir dir;
  write_file(dir.file("X500.TUB"), example_file());
  for (std::vector<std::string> tail : std::vector<std::vector<std::string>>{{"--at", "0"},
                                                                             {"--at", "16"},
                                                                             {"--at", "x"},
                                                                             {"--at", ""},
                                                                             {"--at"},
                                                                             {"--at", "012"},
                                                                             {"--at", "3", "4"},
                                                                             {"--from", "3"}}) {
    std::vector<std::string> argv = {kestrin_binary(), "--edit", "X500.TUB"};
    argv.insert(argv.end(), tail.begin(), tail.end());
    ProcessResult r = run_process(argv, "", dir.path());
    EXPECT_EQ(r.exit_status, 2) << tail.back();
    EXPECT_TRUE(r.err.starts_with("usage: kestrin")) << r.err;
  }
  // With redirected input the answers before N are taken as they are too.
  ProcessResult r =
      run_process({kestrin_binary(), "--edit", "X500.TUB", "--at", "15"}, "\nS\nE\n", dir.path());
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_EQ(read_file(dir.file("X500.TUB")), example_file());
}

// A terminal that cannot place its cursor: the answers are not shown, an
// empty line keeps one and a typed line replaces it.
TEST(EditLineMode, AnEmptyLineKeepsTheAnswer) {
  TempDir dir;
  write_file(dir.file("X500.TUB"), example_file());
  PtyOptions options;
  options.argv = {kestrin_binary(), "--edit", "X500.TUB"};
  options.env = {"TERM=dumb", "LC_ALL=C.UTF-8"};
  options.directory = dir.path();
  PtyTerminal t(options);
  ASSERT_TRUE(t.wait_for_text("Enter Abbreviated Tube Name"));
  std::filesystem::remove(dir.file("X500.TUB"));
  t.write("\r\r4500\r" + std::string(12, '\r'));  // a new maximum plate voltage
  ASSERT_TRUE(t.wait_for_text("Select Entry"));
  t.write("s\r");
  std::string expected = example_file();
  expected.replace(expected.find("\r\n4000\r\n"), 8, "\r\n4500\r\n");
  EXPECT_TRUE(t.wait_until([&] { return read_file(dir.file("X500.TUB")) == expected; }));
  t.write("e\r");
  ASSERT_TRUE(t.wait_for_exit());
  EXPECT_EQ(t.exit_code(), 0);
}

}  // namespace
}  // namespace kestrin::testing
