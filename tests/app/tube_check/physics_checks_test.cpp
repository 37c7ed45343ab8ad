// SPDX-License-Identifier: MIT
#include "app/tube_check/physics_checks.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "support/tube_example.h"
#include "support/typed_tube.h"

namespace kestrin {
namespace {

using testing::check_typed;
using testing::Typed;

// Eight values of a line from their text, blank-separated.
void fill(std::string (&row)[kPoints], const char* line) {
  std::istringstream in(line);
  for (std::string& v : row) in >> v;
}

// A clean tube of the family the typo-rate test draws from: Ib = K (Eg +
// Eb/mu)^1.5 read off a chart, Eg to 0.5 V below 20 V and to 1 V above.
Typed clean_tube() {
  Typed t;
  t.low = "2060", t.high = "3240", t.most = "4950", t.mu = "125";
  fill(t.plate_current, ".305 .61 .915 1.22 1.53 1.83 2.13 2.44");
  fill(t.grid_voltage[0], "1 11 19.5 27 34 41 47 53");
  fill(t.grid_voltage[1], "-8.5 1.5 10 17.5 25 31 37 43");
  fill(t.grid_current[0], ".024 .097 .18 .26 .34 .42 .51 .59");
  fill(t.grid_current[1], ".015 .035 .084 .14 .19 .25 .3 .36");
  return t;
}

// A triode driven only below zero grid voltage: no grid current at all. Its
// adjusted currents floor just below a step at point 6, where the grid
// current read back comes out a hair under -1E-4 A.
Typed negative_grid_tube() {
  Typed t;
  // (Assigned from strings: GCC 12 for s390x warns falsely of an overlap
  // when one string is assigned from a literal right after another.)
  t.low = std::string("750"), t.high = std::string("1250");
  t.most = std::string("1250"), t.mu = std::string("5.3");
  fill(t.plate_current, ".02 .04 .06 .08 .1 .12 .14 .16");
  fill(t.grid_voltage[0], "-130 -122 -115 -108 -101 -95 -89 -83");
  fill(t.grid_voltage[1], "-224 -216 -209 -202 -195 -189 -183 -177");
  fill(t.grid_current[0], "0 0 0 0 0 0 0 0");
  fill(t.grid_current[1], "0 0 0 0 0 0 0 0");
  return t;
}

struct Named {
  int point;  // 0: by its line
  PointValue value;
  int plate;
  const char* says;
};

struct Slip {
  const char* rule;
  std::function<void(Typed&)> slip;
  Named named;
};

// Only the physics warnings: the older checks have their own test.
std::vector<FileWarning> physics_of(const Typed& typed) {
  std::vector<FileWarning> out;
  for (FileWarning& w : check_typed(typed))
    if (w.point != 0 || w.place.line == 3 || w.place.line == 15) out.push_back(std::move(w));
  return out;
}

TEST(PhysicsChecks, CleanTubesAreNotWarnedAbout) {
  EXPECT_TRUE(check_typed(clean_tube()).empty());
  EXPECT_TRUE(check_typed(negative_grid_tube()).empty());
  TubeFile example = read_tube_file(testing::example_file()).tube;
  EXPECT_TRUE(check_physics(example).empty());
}

TEST(PhysicsChecks, EachRuleNamesTheSlipItIsFor) {
  constexpr PointValue eg = PointValue::grid_voltage, ig = PointValue::grid_current;
  const Slip slips[] = {
      {"law: a grid voltage far from the curve",
       [](Typed& t) { t.grid_voltage[0][3] = "2.7"; },
       {4, eg, 0, "Eg at 2060 V is 2.7 V, far below the curve through the other points"}},
      {"law: a sign dropped",
       [](Typed& t) { t.grid_voltage[1][0] = "8.5"; },
       {1, eg, 1, "Eg at 3240 V is 8.5 V"}},
      {"law: both grid voltages off, so the plate current",
       [](Typed& t) { t.plate_current[7] = "24.4"; },
       {8, PointValue::plate_current, -1, "is the plate current 24.4 A mistyped?"}},
      {"order: the grid voltage lines swapped",
       [](Typed& t) { std::swap(t.grid_voltage[0], t.grid_voltage[1]); },
       {kEveryPoint, eg, -1, "the two lines swapped?"}},
      {"mu ten times",
       [](Typed& t) { t.mu = "1250"; },
       {0, PointValue::none, -1, "the amplification factor 1250 does not fit"}},
      {"mu two digits swapped",
       [](Typed& t) { t.mu = "215"; },
       {0, PointValue::none, -1, "with 215 the law misses the points by"}},
      {"a plate voltage a tenth",
       [](Typed& t) { t.low = "206"; },
       {0, PointValue::none, -1, "mu or a plate voltage mistyped?"}},
      {"maximum plate voltage ten times",
       [](Typed& t) { t.most = "49500"; },
       {0, PointValue::none, -1, "more than 3 times the high plate voltage"}},
      {"grid currents in mA",
       [](Typed& t) {
         for (std::string& v : t.grid_current[0]) v = std::to_string(std::stof(v) * 1000);
       },
       {kEveryPoint, ig, 0, "typed in mA instead of A?"}},
      {"grid current lines swapped",
       [](Typed& t) { std::swap(t.grid_current[0], t.grid_current[1]); },
       {kEveryPoint, ig, -1, "the two lines swapped?"}},
      {"grid current above the plate current",
       [](Typed& t) { t.grid_current[1][0] = "1.5"; },
       {1, ig, 1, "not below the plate current .305 A"}},
      {"grid current below zero",
       [](Typed& t) { t.grid_current[0][1] = "-.097"; },
       {2, ig, 0, "below zero"}},
      {"grid current a tenth, in the middle",
       [](Typed& t) { t.grid_current[0][4] = ".034"; },
       {5, ig, 0, "Ig at 2060 V is .034 A"}},
      {"grid current at the end, two digits swapped",
       [](Typed& t) { t.grid_current[0][7] = ".95"; },
       {8, ig, 0, "far above the curve through the other points"}},
      {"grid current a tenth at the start",
       [](Typed& t) { t.grid_current[1][0] = ".0015"; },
       {1, ig, 1, "far below the curve through the other points"}},
      {"grid current at the higher plate voltage above the lower",
       [](Typed& t) { t.grid_current[1][3] = ".41"; },
       {4, ig, 1, "Ig at 3240 V is .41 A"}},
  };
  for (const Slip& s : slips) {
    SCOPED_TRACE(s.rule);
    Typed t = clean_tube();
    s.slip(t);
    std::vector<FileWarning> w = physics_of(t);
    ASSERT_EQ(w.size(), 1u) << (w.empty() ? "" : w[0].text + "\n" + w.back().text);
    EXPECT_EQ(w[0].point, s.named.point);
    EXPECT_EQ(w[0].value, s.named.value);
    EXPECT_EQ(w[0].plate, s.named.plate);
    EXPECT_NE(w[0].text.find(s.named.says), std::string::npos) << w[0].text;
  }
}

}  // namespace
}  // namespace kestrin
