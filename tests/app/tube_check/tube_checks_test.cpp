// SPDX-License-Identifier: MIT
#include "app/tube_check/tube_checks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "support/tube_example.h"

namespace kestrin {
namespace {

struct Case {
  const char* name;
  std::function<void(TubeFile&)> change;
  std::vector<std::pair<int, int>> warned;  // line, field
};

// Sets the low slope of segment i and keeps the high one as it was.
void set_low_slope(TubeFile& t, int i, double slope) {
  CurveRow& row = t.segments[i].row;
  // The delta must be changed before slope_low is overwritten, as it needs the old value. With low
  // 48 and delta -8 the high slope is 40; a new low of 480 makes the delta -440, and the sum is
  // still 40.
  row.slope_delta += row.slope_low - slope;
  row.slope_low = slope;
}

TEST(TubeChecks, ImplausibleValuesAreWarnedAboutWhereTheyAre) {
  const Case cases[] = {
      {"the worked example", [](TubeFile&) {}, {}},
      {"low plate voltage above the high one",
       [](TubeFile& t) { t.plate_voltage_low = 3500; },
       {{1, 1}}},
      {"equal plate voltages", [](TubeFile& t) { t.plate_voltage_low = 3000; }, {{1, 1}}},
      {"high plate voltage above the maximum",
       [](TubeFile& t) { t.max_plate_voltage = 2999; },
       {{2, 1}}},
      {"plate current that does not rise",
       [](TubeFile& t) {
         t.segments[3].plate_current_end = .5f;
         // The next segment's start moves along, so that the two still join and only the missing
         // rise is reported.
         t.segments[4].plate_current_start = .5f;
       },
       {{9, 2}}},
      {"segment that starts where the one before does not end",
       [](TubeFile& t) { t.segments[2].plate_current_start = .376f; },
       {{8, 1}}},
      {"ten times the slope in the middle",
       [](TubeFile& t) { set_low_slope(t, 3, 480); },
       {{9, 3}}},
      {"slope of the other sign", [](TubeFile& t) { set_low_slope(t, 2, -44); }, {{8, 3}}},
      {"a fifth of the slope", [](TubeFile& t) { set_low_slope(t, 4, 10); }, {{10, 3}}},
      {"sign and size both off", [](TubeFile& t) { set_low_slope(t, 1, -400); }, {{7, 3}}},
      {"slip at the high plate voltage only",
       [](TubeFile& t) { t.segments[5].row.slope_delta = 400; },
       {{11, 4}}},
      {"slip in the first segment", [](TubeFile& t) { set_low_slope(t, 0, 400); }, {{6, 3}}},
      {"slip in the last segment", [](TubeFile& t) { set_low_slope(t, 6, 5); }, {{12, 3}}},
      // The first segment agrees with a neighbour that is itself the slip.
      {"slip next to the first segment", [](TubeFile& t) { set_low_slope(t, 1, 440); }, {{7, 3}}},
      {"a slope that grows steadily is curvature",
       [](TubeFile& t) {
         // The slopes run 10, 20, 40 up to 640: each is twice the one before and half the next,
         // within the factor of 3.
         for (int i = 0; i < kSegments; ++i) set_low_slope(t, i, 10 << i);
       },
       {}},
      {"slope growing by three in each segment",
       [](TubeFile& t) {
         // A ratio of 2.9 stays just below the factor of 3, also in the end segments, which have
         // one neighbour.
         for (int i = 0; i < kSegments; ++i) set_low_slope(t, i, std::pow(2.9, i));
       },
       {}},
      {"flat characteristic",
       [](TubeFile& t) {
         for (int i = 0; i < kSegments; ++i) set_low_slope(t, i, 0);
       },
       {}},
  };
  // Read once and copied for each case, so that changes do not add up.
  const TubeFile example = read_tube_file(testing::example_file()).tube;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TubeFile t = example;
    c.change(t);
    std::vector<std::pair<int, int>> warned;
    for (const FileWarning& w : check_tube(t)) warned.push_back({w.place.line, w.place.field});
    EXPECT_EQ(warned, c.warned);
  }
}

TEST(TubeChecks, MessagesGiveTheValuesAndTheirNeighbours) {
  TubeFile t = read_tube_file(testing::example_file()).tube;
  set_low_slope(t, 3, 480);
  t.max_plate_voltage = 2500;
  std::vector<FileWarning> w = check_tube(t);
  // An assertion that ends the test, because the lines below index both entries.
  ASSERT_EQ(w.size(), 2u);
  EXPECT_EQ(w[0].text, "the high plate voltage 3000 V is above the maximum plate voltage 2500 V");
  EXPECT_EQ(w[1].text,
            "the grid-voltage slope 480 V/A at 2000 V is more than 3 times both neighbours' (44 "
            "and 52 V/A): a typing slip?");
}

}  // namespace
}  // namespace kestrin
