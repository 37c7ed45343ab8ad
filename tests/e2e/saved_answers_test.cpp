// SPDX-License-Identifier: MIT
// The answers typed for each save are kept by the file they gave, so that a
// mend with --edit gives the file typed right: each one-place decimal-point
// typo of the worked example's grid voltages and grid currents, saved and
// mended, gives the worked example's own file.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/process.h"
#include "support/pty_terminal.h"
#include "support/temp_dir.h"
#include "support/tube_example.h"

namespace kestrin::testing {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> items(const std::string& line) {
  std::vector<std::string> out;
  std::size_t start = 0;
  for (std::size_t comma; (comma = line.find(',', start)) != std::string::npos; start = comma + 1)
    out.push_back(line.substr(start, comma - start));
  out.push_back(line.substr(start));
  return out;
}

// The decimal point one place to the left: 16 as 1.6, .0625 as .00625.
std::string point_moved(const std::string& value) {
  std::string sign = value.starts_with('-') ? "-" : "";
  std::string digits = value.substr(sign.size());
  std::size_t point = digits.find('.');
  std::string before = point == std::string::npos ? digits : digits.substr(0, point);
  std::string after = point == std::string::npos ? "" : digits.substr(point + 1);
  if (before.empty()) {
    after.insert(0, "0");
  } else {
    after.insert(0, 1, before.back());
    before.pop_back();
  }
  return sign + before + "." + after;
}

std::string script_of(const std::vector<std::string>& answers) {
  std::string script;
  for (const std::string& a : answers) script += a + "\n";
  return script;
}

TEST(SavedAnswers, EveryOnePlaceTypoMendedGivesTheFileTypedRight) {
  TempDir dir, state;
  ProcessOptions options;
  options.working_directory = dir.path();
  options.environment = {"XDG_STATE_HOME=" + state.path()};
  const std::vector<std::string> right = example_answers();
  int typos = 0;
  for (std::size_t q = 11; q < 15; ++q) {
    std::vector<std::string> values = items(right[q]);
    for (std::size_t k = 0; k < values.size(); ++k) {
      if (values[k] == "0") continue;  // no point to move
      SCOPED_TRACE(right[q] + " item " + std::to_string(k + 1));
      ++typos;
      std::vector<std::string> typed = right;
      std::vector<std::string> wrong = values;
      wrong[k] = point_moved(values[k]);
      typed[q].clear();
      for (std::size_t i = 0; i < wrong.size(); ++i) typed[q] += (i ? "," : "") + wrong[i];
      ProcessResult saved = run_process({kestrin_binary()}, script_of(typed) + "S\nE\n", options);
      ASSERT_EQ(saved.exit_status, 0);
      ASSERT_NE(read_file(dir.file("X500.TUB")), example_file());
      // The typed answers come back, the typo with them.
      ProcessResult answers = run_process({kestrin_binary(), "--answers", "X500.TUB"}, "", options);
      EXPECT_EQ(answers.out, script_of(typed) + "S\nE\n");
      // Enter keeps each answer but the mended one: Ctrl-U and the right line.
      std::string keys;
      for (std::size_t i = 0; i < 15; ++i) keys += i == q ? "\x15" + right[q] + "\n" : "\n";
      ProcessResult mended =
          run_process({kestrin_binary(), "--edit", "X500.TUB"}, keys + "S\nE\n", options);
      EXPECT_EQ(mended.exit_status, 0);
      EXPECT_EQ(read_file(dir.file("X500.TUB")), example_file());
    }
  }
  EXPECT_EQ(typos, 31);
}

// Kept for redirected input and --batch as for the screens, in saved/ alone:
// the kept answers' directory holds no file of them, and a file changed by
// hand, whose bytes no save gave, is searched as before.
TEST(SavedAnswers, KeptForEverySaveAndOnlyForTheBytesTheyGave) {
  TempDir dir, state;
  ProcessOptions options;
  options.working_directory = dir.path();
  options.environment = {"XDG_STATE_HOME=" + state.path()};
  std::vector<std::string> typed = example_answers();
  typed[14] = ".03125,.046875,.0625,.09375,.125,.15625,.1875,.250";  // not the shortest text
  write_file(dir.file("x500.txt"), script_of(typed));
  ProcessResult batch = run_process({kestrin_binary(), "--batch", "x500.txt"}, "", options);
  ASSERT_EQ(batch.exit_status, 0) << batch.err;
  ASSERT_EQ(read_file(dir.file("X500.TUB")), example_file());
  std::vector<std::string> kept;
  for (const auto& entry : fs::directory_iterator(state.file("kestrin")))
    kept.push_back(entry.path().filename().string());
  EXPECT_EQ(kept, std::vector<std::string>{"saved"});
  ProcessResult answers = run_process({kestrin_binary(), "--answers", "X500.TUB"}, "", options);
  EXPECT_EQ(answers.out, script_of(typed) + "S\nE\n");

  // Another state directory has none of them: the search's answers.
  TempDir other;
  ProcessOptions elsewhere = options;
  elsewhere.environment = {"XDG_STATE_HOME=" + other.path()};
  ProcessResult searched = run_process({kestrin_binary(), "--answers", "X500.TUB"}, "", elsewhere);
  EXPECT_EQ(searched.exit_status, 0);
  EXPECT_NE(searched.out, answers.out);
  // Bytes changed by hand: the kept answers do not give them.
  std::string file = example_file();
  file.replace(file.find("\r\n500\r\n"), 7, "\r\n501\r\n");
  write_file(dir.file("X500.TUB"), file);
  ProcessResult changed = run_process({kestrin_binary(), "--answers", "X500.TUB"}, "", options);
  EXPECT_EQ(changed.exit_status, 0);
  EXPECT_NE(changed.out.find("\n501\n"), std::string::npos) << changed.out;
  EXPECT_EQ(changed.out.find(".250\n"), std::string::npos);
}

// Where they cannot be kept, the save is as it always was, and says nothing.
TEST(SavedAnswers, AFailureToKeepThemChangesNothing) {
  TempDir dir, state;
  write_file(state.file("kestrin"), "a file where the directory would be\n");
  ProcessOptions options;
  options.working_directory = dir.path();
  options.environment = {"XDG_STATE_HOME=" + state.path()};
  ProcessResult screens = run_process({kestrin_binary()}, example_script("\n") + "S\nE\n", options);
  EXPECT_EQ(screens.exit_status, 0);
  EXPECT_EQ(screens.err, "");
  EXPECT_EQ(read_file(dir.file("X500.TUB")), example_file());
  TempDir usable;
  ProcessOptions kept = options;
  kept.environment = {"XDG_STATE_HOME=" + usable.path()};
  EXPECT_EQ(run_process({kestrin_binary()}, example_script("\n") + "S\nE\n", kept).out,
            screens.out);
  write_file(dir.file("x500.txt"), example_script("\n"));
  ProcessResult batch = run_process({kestrin_binary(), "--batch", "x500.txt"}, "", options);
  EXPECT_EQ(batch.exit_status, 0);
  EXPECT_EQ(batch.err, "");
}

// A saved answers file opened with --edit is an answers file like any: the
// typing does not go on in it, and the save does not remove it.
TEST(SavedAnswers, EditNeverTakesOneUp) {
  TempDir dir, state;
  ProcessOptions options;
  options.working_directory = dir.path();
  options.environment = {"XDG_STATE_HOME=" + state.path()};
  ASSERT_EQ(run_process({kestrin_binary()}, example_script("\n") + "S\nE\n", options).exit_status,
            0);
  std::vector<std::string> saved;
  for (const auto& entry : fs::directory_iterator(state.file("kestrin/saved")))
    saved.push_back(entry.path().string());
  ASSERT_EQ(saved.size(), 1u);
  const std::string before = read_file(saved[0]);
  PtyOptions pty;
  pty.argv = {kestrin_binary(), "--edit", saved[0]};
  pty.directory = dir.path();
  pty.env = {"XDG_STATE_HOME=" + state.path()};
  PtyTerminal t(pty);
  ASSERT_TRUE(t.wait_for_text("? X500"));
  t.write("\x0b\x05X501\r" + std::string(14, '\r'));
  ASSERT_TRUE(t.wait_for_text("Select Entry"));
  t.write("s");
  ASSERT_TRUE(t.wait_until([&] { return fs::exists(dir.file("X501.TUB")); }));
  t.write("e");
  ASSERT_TRUE(t.wait_for_exit());
  EXPECT_EQ(read_file(saved[0]), before);
}

}  // namespace
}  // namespace kestrin::testing
