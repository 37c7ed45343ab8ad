// SPDX-License-Identifier: MIT
// Recovered answers, typed again, give the file they came from, for the
// worked example and for random plausible tubes in both extended backends;
// a hand-edited table is refused with its lines named.
#include "app/answer_search/answer_search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/tube/curve.h"
#include "app/tube/tube_file_text.h"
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

// Every answer set the search gives must type back to the same file, and
// every file comes back (20000 of 20000 in each backend at 4 times the
// count; once 1 in 60000 was given up on).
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
  EXPECT_EQ(missed, 0);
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

// Tubes an earlier, sampling search gave up on: steep segments whose slope
// bins hold one single, where only a few singles of a run reach the next
// point at all.
TEST(AnswerSearch, SteepTubesComeBack) {
  struct Case {
    bool x87;
    AnswerLines typed;
  };
  const Case cases[] = {
      {false,
       {"T467", "AIR", "7711.9", "2814.94", "4588.33", "96", "27.51", "0.5789263", "1462",
        "33.3867243", "0.0134,0.022000032,0.035808915,0.04381184,0.047677675,0.055,0.0583,0.06457",
        "-22.97598,1.9,2e+01,32.01,46.116,52.237458,75.4613,88.133",
        "-52.1092,-2e+01,-13.31,3.5,18.51,2e+01,48.749713,60.1281935",
        "0.000808511,0.0210760354,0.064406481,0.1097,0.188,0.23,0.25773,0.4",
        "0.01059,0.03,0.10461,0.16,0.3,0.3180459,0.36861028,0.3729"}},
      {false,
       {"T595", "AIR", "6605", "2.63e+03", "5279.744", "162.86", "31", "8.71808778", "349.96",
        "53.5171114", "0.003002739,0.015428,0.0240859,0.0523,0.0680494128,0.09,0.1,0.12762435",
        "-6.03457934,5.98522,16.8,40.146,6e+01,71.4511,81.304268,86.55968",
        "-17,-5,4.0993,26,45.0729,57.48247,67,72",
        "0.01908,0.062,0.07,0.15355,0.242,0.254443,0.26251453,0.32873",
        "0.015394958,0.07763,0.117,0.1306184,0.16,0.2,0.19,0.25075"}},
      {true,
       {"T151", "AIR", "5e+03", "2161.81479", "3540", "1.3e+02", "8.408", "30", "213", "33.9",
        "0.01,0.015,0.0257,0.032478482,0.0462477,0.0561,0.0690600676,0.0804186",
        "-95.2778594,-83,-82.5214225,-59.8775509,-46.07483,-25,-8.21,6",
        "-122.5,-107.461,-107.76,-87.5241,-7e+01,-51.537,-33,-18.002819",
        "0.038,0.1284,0.18,0.2794,0.345513,0.418107,0.499185999,0.59584205",
        "0.02,0.11,0.20728,0.2216,0.2556781,0.262851,0.3424,0.431374088"}},
      {true,
       {"T507", "AIR", "5.34e+03", "2e+03", "2.9e+03", "111.611893", "4e+01", "15.57357", "9.3e+02",
        "0.62",
        "0.003618649,0.0124170857,0.022533,0.0397166245,0.0502770477,0.0678,0.074031,0.08726",
        "-27.141781,-1e+01,10.3298,27.7,37.1868,50,64.661689,76.01113",
        "-28.9273,-12,8.8,3e+01,37.2341,5e+01,64,77",
        "0.0327,0.1195,0.179,0.22673087,0.296422546,0.377314131,0.4,0.5",
        "0.02,0.073,0.1700397,0.22623626,0.3,0.32508,0.39,0.462052"}},
  };
  for (const Case& c : cases) {
    if (!c.x87) {
      expect_recovered<SoftExtended>(file_of<SoftExtended>(c.typed), c.typed[0]);
      continue;
    }
#if KESTRIN_EXTENDED_IS_X87
    expect_recovered<X87Extended>(file_of<X87Extended>(c.typed), c.typed[0]);
#endif
  }
}

// Plate currents highest first with whole-volt grids and no grid current,
// and the same with every grid voltage 0, falling and zig-zag: the high
// plate voltage's first voltage lies among the billions of singles next to
// 0, which were once left unwalked.
TEST(AnswerSearch, CurrentsHighestFirstComeBack) {
  const char* const kCurrents[] = {"8,7,6,5,4,3,2,1", "8,7,6,5,4,3,2,1", "1,2,1,2,1,2,1,2"};
  const char* const kLow[] = {"5,4,3,2,1,0,-1,-2", "0,0,0,0,0,0,0,0", "0,0,0,0,0,0,0,0"};
  const char* const kHigh[] = {"0,-1,-2,-3,-4,-5,-6,-7", "0,0,0,0,0,0,0,0", "0,0,0,0,0,0,0,0"};
  for (std::size_t n = 0; n < std::size(kCurrents); ++n) {
    const AnswerLines typed = {"R5",
                               "AIR",
                               "1200",
                               "500",
                               "1000",
                               "85",
                               "8",
                               "4",
                               "100",
                               "10",
                               kCurrents[n],
                               kLow[n],
                               kHigh[n],
                               "0,0,0,0,0,0,0,0",
                               "0,0,0,0,0,0,0,0"};
    const std::string what = std::string(kCurrents[n]) + " / " + kLow[n];
    expect_recovered<SoftExtended>(file_of<SoftExtended>(typed), what);
#if KESTRIN_EXTENDED_IS_X87
    expect_recovered<X87Extended>(file_of<X87Extended>(typed), what);
#endif
  }
}

// Falling plate currents of many singles each: a point reached again with
// the same voltages was taken as failed, although it had failed only for
// the high plate voltage's links chosen before it.
TEST(AnswerSearch, FallingTubeComesBack) {
  const AnswerLines typed = {
      "H6515",
      "WATER",
      "8623.29",
      "3280",
      "6000",
      "75.0",
      "67.421",
      "39.3238",
      "526.246299",
      "50",
      "48.41091,41758631D-6,3478124E-5,33.068273,28.064,&H12,10.68489,2.72",
      "-171.090264,-166280D-3,-155.493643,-155,-141.713262,-133.949554,-120,-111.9463",
      "-200,-194.938307,-184,-182,-167.9,-161.432124,-145.7,-140.582686",
      "0,.00000017226,266591968E-15,0.000000406,74915668E-14,0.000001,0.0000010553931,1372E-9",
      ".0,.0000002180575,.00000051190326,.0000008694,116156D-11,0.0000014040074,.000002,0.0000018"};
  expect_recovered<SoftExtended>(file_of<SoftExtended>(typed), "H6515");
#if KESTRIN_EXTENDED_IS_X87
  expect_recovered<X87Extended>(file_of<X87Extended>(typed), "H6515");
#endif
}

// Millivolt grids over plate currents of many singles each: found only by
// a longer search with the shortest texts' currents.
TEST(AnswerSearch, MillivoltGridComesBack) {
  const AnswerLines typed = {
      "H1528",
      "\"Air, forced\"",
      "6116.2276",
      "2348.443",
      "438E1",
      "100",
      "70.767",
      "17.16204",
      "728.1",
      "65.50753",
      "0.000165,.0002038,.000751590,11410D-7,.0015713,.0017,.002,0.0029908654",
      "-0.481847,-0.481721892,-.48,-.4805,-.479710404,-0.4793,-47923636E-8,-0.48",
      "-434E-3,-4335D-4,-0.432915,-.432219,-0.43,-431D-3,-43E-2,-.43031606",
      "0,4563E-6,0.005308046,.00981728800,.012,.014387,0.014993,.0183003228",
      ".0,.005227619,812D-5,.0118971188,0.01802544,0.021091966,.024,31E-3"};
#if KESTRIN_EXTENDED_IS_X87
  expect_recovered<X87Extended>(file_of<X87Extended>(typed), "H1528");
#else
  expect_recovered<SoftExtended>(file_of<SoftExtended>(typed), "H1528");
#endif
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
  // Two edited segments: both named (once, this ran for minutes: the search
  // walked a set of billions of first voltages without counting them).
  std::string file = example_file();
  file.replace(file.find(".375,.5,44,-6,-6,"), 17, ".375,.5,44,-6,-6.5,");
  file.replace(file.find(".625,.75,52,"), 12, ".625,.75,51,");
  const std::vector<int> lost = recover_answers<Extended>(file).lost_lines;
  EXPECT_NE(std::find(lost.begin(), lost.end(), 8), lost.end());
  EXPECT_NE(std::find(lost.begin(), lost.end(), 10), lost.end());
}

}  // namespace
}  // namespace kestrin::testing
