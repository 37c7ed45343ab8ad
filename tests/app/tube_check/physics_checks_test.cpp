// SPDX-License-Identifier: MIT
#include "app/tube_check/physics_checks.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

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

// A tube's fifteen answers, `|` between them, as Typed.
Typed answers_of(const std::string& answers) {
  std::vector<std::string> a;
  std::istringstream in(answers);
  for (std::string v; std::getline(in, v, '|');) a.push_back(v);
  Typed t;
  t.most = a[2], t.low = a[3], t.high = a[4], t.mu = a[5];
  t.cathode_grid = a[6], t.plate_grid = a[7], t.plate_dissipation = a[8], t.grid_dissipation = a[9];
  auto line = [](const std::string& text, std::string(&row)[kPoints]) {
    std::istringstream values(text);
    for (std::string& v : row) std::getline(values, v, ',');
  };
  line(a[10], t.plate_current);
  line(a[11], t.grid_voltage[0]);
  line(a[12], t.grid_voltage[1]);
  line(a[13], t.grid_current[0]);
  line(a[14], t.grid_current[1]);
  return t;
}

// Tubes read off published curves that an earlier check warned about: a
// power triode's remote-cutoff tail, a nominal mu 2 % off a low-mu tube's,
// the first small grid currents of a zero-bias tube, and no grid current at
// either plate voltage.
TEST(PhysicsChecks, TubesReadOffPublishedCurvesAreNotWarnedAbout) {
  const char* tubes[] = {
      "H0008|AIR|750|250|750|3.6|6.4|15|39|0|.01,.02,.03,.04,.05,.06,.07,.08|"
      "-52,-42,-34,-27,-20,-14,-9,-3|-192,-179,-170,-163,-156,-149,-143,-138|"
      "0,0,0,0,0,0,0,0|0,0,0,0,0,0,0,0",
      "MU43|AIR|1000|400|900|4.3|6|13|75|0|0.02,0.04,0.06,0.08,0.1,0.12,0.14,0.16|"
      "-89,-85,-82,-79,-76,-74,-71,-69|-208,-204,-201,-198,-195,-193,-190,-188|"
      "0,0,0,0,0,0,0,0|0,0,0,0,0,0,0,0",
      "811A|AIR|1500|1000|1500|160|5.9|5.6|65|10|.02,.05,.1,.15,.2,.25,.3,.35|"
      "0,6,14.5,22,28.5,34.5,40.5,46.5|-3,3,11.5,18.5,25.5,31.5,37.5,43|"
      "0,.0027,.0084,.016,.024,.033,.042,.053|0,.0016,.0061,.012,.018,.025,.033,.041",
      "2A3|AIR|300|200|300|4.2|7.5|16.5|15|0|.01,.02,.03,.04,.05,.06,.08,.1|"
      "-45,-41,-39,-37,-34,-33,-29,-26|-70,-66,-63,-61,-59,-57,-53,-50|"
      "0,0,0,0,0,0,0,0|0,0,0,0,0,0,0,0",
  };
  for (const char* tube : tubes) {
    std::string text;
    for (const FileWarning& w : check_typed(answers_of(tube))) text += w.text + "\n";
    EXPECT_EQ(text, "") << tube;
  }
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
