// SPDX-License-Identifier: MIT
// Recovered answers, typed again, give the file they came from, for the
// worked example and for random plausible tubes in both extended backends;
// a hand-edited table is refused with its lines named.
#include "app/answers/answer_search.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/answers/tube_file_text.h"
#include "app/tube/curve.h"
#include "console/numbers/extended.h"
#include "support/random_count.h"
#include "support/random_tube.h"
#include "support/tube_example.h"

namespace kestrin::testing {
namespace {

// What the program would write for these typed lines, or "" when the
// computation stops with an error.
template <class E>
std::string file_of(const AnswerLines& lines) {
  TypedTube typed = type_answer_lines<E>(lines);
  if (typed.refused_line != 0) return "";
  try {
    compute_curve_in<E>(typed.record);
  } catch (const RunError&) {
    return "";
  }
  return tube_file_text<E>(typed.record);
}

AnswerLines example_lines() {
  AnswerLines lines;
  for (std::size_t q = 0; q < lines.size(); ++q) lines[q] = example_answers()[q];
  return lines;
}

TEST(TubeFileText, IsTheFileTheSaveWrites) {
  EXPECT_EQ(file_of<Extended>(example_lines()), example_file());
}

template <class E>
void expect_recovered(const std::string& file, const std::string& what) {
  Recovery recovery = recover_answers<E>(file);
  ASSERT_TRUE(recovery.lost_lines.empty())
      << what << " line " << recovery.lost_lines.front() << " lost";
  EXPECT_EQ(file_of<E>(recovery.answers), file) << what;
}

// Every answer set the search gives must type back to the same file; the
// search may give up (it is bounded) on a few steep tubes, whose slope bins
// hold one single or none: at most 2 in 100, counted.
template <class E>
void random_tubes_come_back(std::uint64_t seed) {
  RandomTube tubes(seed);
  // 10000 tubes in all: half in each backend where the build has both.
  const std::int64_t count = random_count(KESTRIN_EXTENDED_IS_X87 ? 5000 : 10000);
  std::int64_t missed = 0;
  for (std::int64_t n = 0; n < count; ++n) {
    AnswerLines typed = tubes.draw();
    const std::string file = file_of<E>(typed);
    if (file.empty()) {  // equal plate currents after rounding, and the like
      --n;
      continue;
    }
    Recovery recovery = recover_answers<E>(file, false);
    if (!recovery.lost_lines.empty()) {
      ++missed;
      continue;
    }
    std::string shown;
    for (const std::string& line : typed) shown += line + "\n";
    ASSERT_EQ(file_of<E>(recovery.answers), file) << shown;
  }
  std::printf("%lld of %lld random tubes recovered\n", static_cast<long long>(count - missed),
              static_cast<long long>(count));
  EXPECT_LE(missed, count * 2 / 100 + 1);
}

TEST(AnswerSearch, WorkedExampleComesBack) {
  expect_recovered<SoftExtended>(example_file(), "X500");
#if KESTRIN_EXTENDED_IS_X87
  expect_recovered<X87Extended>(example_file(), "X500");
#endif
}

// Every tube data file the fixtures hold.
TEST(AnswerSearch, FixtureFilesComeBack) {
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(KESTRIN_FIXTURES)) {
    if (entry.path().filename().string().find(".TUB") == std::string::npos) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    expect_recovered<SoftExtended>(file, entry.path().string());
#if KESTRIN_EXTENDED_IS_X87
    expect_recovered<X87Extended>(file, entry.path().string());
#endif
    ++files;
  }
  EXPECT_GE(files, 1);
}

TEST(AnswerSearch, RandomTubesComeBackSoftware) {
  random_tubes_come_back<SoftExtended>(19);
}

#if KESTRIN_EXTENDED_IS_X87
TEST(AnswerSearch, RandomTubesComeBackX87) {
  random_tubes_come_back<X87Extended>(1919);
}
#endif

// The worked example with hand edits: the lines no typed values give.
TEST(AnswerSearch, HandEditedLinesAreNamed) {
  struct Edit {
    const char* what;
    std::vector<std::pair<std::string, std::string>> replace;  // within the file
    std::vector<int> lines;
  };
  const Edit edits[] = {
      {"an intercept", {{".375,.5,44,-6,-6,", ".375,.5,44,-6,-6.5,"}}, {8}},
      {"a slope and an adjusted current",
       {{".125,.25,40,", ".125,.25,41,"}, {",.2393,", ",.2493,"}},
       {6, 11}},
      {"a number not in the program's form", {{"\r\n500\r\n", "\r\n500.0\r\n"}}, {13}},
      {"a low plate voltage of 0", {{"2000\r\n3000", "0\r\n3000"}}, {1}},
      {"a tab in the cooling", {{"\"AIR\"", "\"A\tR\""}}, {17}},
      {"a closing line that is not empty", {{"\"AIR\"\r\n\"\"", "\"AIR\"\r\n\"x\""}}, {18}},
      {"two segments that do not meet", {{".25,.375,44,", ".26,.375,44,"}}, {7}},
  };
  for (const Edit& edit : edits) {
    std::string file = example_file();
    for (const auto& [from, to] : edit.replace) {
      const std::size_t at = file.find(from);
      ASSERT_NE(at, std::string::npos) << from;
      file.replace(at, from.size(), to);
    }
    Recovery recovery = recover_answers<Extended>(file);
    EXPECT_EQ(recovery.lost_lines, edit.lines) << edit.what;
  }
}

}  // namespace
}  // namespace kestrin::testing
