// SPDX-License-Identifier: MIT
// No text or mark of a picture is drawn over another: each text's room
// judged from the SVG alone, at a fixed advance per character of its font
// size, over real and hand-made tubes, one and two at a time.
#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <sstream>

#include "app/plot/plate_plot.h"
#include "app/plot/tube_plot.h"
#include "app/tube_check/fitted_model.h"
#include "app/tube_check/physics_checks.h"
#include "app/tube_check/tube_checks.h"
#include "app/tube_check/tube_points.h"
#include "support/koren_triodes.h"
#include "support/power_law_triodes.h"
#include "support/svg_boxes.h"
#include "support/tube_example.h"

namespace kestrin {
namespace {

// About the average advance of DejaVu Sans over the digits, signs and
// letters of these pictures.
constexpr double kAdvance = 0.6;

std::string fixture(const std::string& name) {
  std::ifstream in(std::string(KESTRIN_FIXTURES) + "/" + name, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

PlottedTube plotted(const std::string& bytes, const std::string& name) {
  TubeFileReading reading = read_tube_file(bytes);
  PlottedTube p{reading.tube, reading.warnings, name};
  for (const auto& more : {check_tube(p.tube), check_physics(p.tube)})
    p.warnings.insert(p.warnings.end(), more.begin(), more.end());
  return p;
}

// The file the program writes for a tube as typed, under its own name.
std::string file_of(const testing::Typed& typed, const std::string& name) {
  std::string file = typed_tube_file(typed).value();
  file.replace(file.find("\"T\"\r\n"), 5, "\"" + name + "\"\r\n");
  return file;
}

// A tube as typed from its 15 answers (its name and cooling left out).
testing::Typed typed_of(const std::array<std::string, 15>& a) {
  testing::Typed y;
  y.most = a[2], y.low = a[3], y.high = a[4], y.mu = a[5];
  y.cathode_grid = a[6], y.plate_grid = a[7], y.plate_dissipation = a[8];
  y.grid_dissipation = a[9];
  auto split = [](const std::string& line, std::string(&values)[kPoints]) {
    std::istringstream items(line);
    for (std::string& value : values) std::getline(items, value, ',');
  };
  split(a[10], y.plate_current);
  split(a[11], y.grid_voltage[0]), split(a[12], y.grid_voltage[1]);
  split(a[13], y.grid_current[0]), split(a[14], y.grid_current[1]);
  return y;
}

std::string file_of(const std::array<std::string, 15>& answers) {
  return file_of(typed_of(answers), answers[0]);
}

// The worked example with one value changed.
std::string example_with(const std::string& from, const std::string& to) {
  std::string file = testing::example_file();
  file.replace(file.find(from), from.size(), to);
  return file;
}

std::vector<PlottedTube> test_tubes() {
  std::vector<PlottedTube> tubes = {
      plotted(testing::example_file(), "X500.TUB"),
      plotted(fixture("TRIODE1.TUB"), "TRIODE1.TUB"),
      plotted(fixture("TRIODE2.TUB"), "TRIODE2.TUB"),
      // A small-signal triode, milliamperes and a few volts.
      plotted(file_of({"12AX7", "AIR", "330", "150", "250", "100", "1.6", "1.7", "1", "0",
                       ".0002,.0004,.0007,.001,.0014,.0018,.0023,.003",
                       "-1.2,-1,-.8,-.6,-.4,-.2,.05,.35", "-2.2,-2,-1.8,-1.6,-1.4,-1.2,-.95,-.65",
                       "0,0,0,0,0,0,0,0", "0,0,0,0,0,0,0,0"}),
              "12AX7.TUB"),
      // A power triode without grid current.
      plotted(file_of({"300B", "AIR", "450", "250", "350", "3.85", "8.5", "15", "40", "0",
                       ".01,.02,.03,.04,.05,.06,.08,.1", "-60.5,-58,-55.5,-53.5,-51.5,-50,-47,-44",
                       "-86.5,-83.5,-81.5,-79.5,-77.5,-76,-73,-70", "0,0,0,0,0,0,0,0",
                       "0,0,0,0,0,0,0,0"}),
              "300B.TUB"),
      // Slips that --check marks on segments, at points, by the headings
      // and beside the figures.
      plotted(example_with(".5,.625,48,", ".5,.625,480,"), "SLOPE.TUB"),
      plotted(example_with("\r\n160\r\n", "\r\n16\r\n"), "MU.TUB"),
      plotted(example_with("\"X500\"", "\"X\"\"500\""), "QUOTE.TUB"),
  };
  // The top point's grid current typed in mA, and the whole high line too.
  std::array<std::string, 15> answers;
  for (std::size_t q = 0; q < 15; ++q) answers[q] = testing::example_answers()[q];
  answers[14] = "31.25,46.875,62.5,93.75,125,156.25,187.5,250";
  tubes.push_back(plotted(file_of(answers), "MILLI.TUB"));
  answers[14] = testing::example_answers()[14];
  answers[10] = ".125,.25,.375,.5,.625,.75,.875,10";
  tubes.push_back(plotted(file_of(answers), "TOP.TUB"));
  return tubes;
}

// Tubes of the five families from both generators, a few of each.
std::vector<PlottedTube> family_tubes() {
  std::vector<PlottedTube> tubes;
  std::mt19937_64 random(32);
  for (testing::TriodeFamily family : testing::kTriodeFamilies)
    for (int n = 0; n < 6; ++n) {
      testing::Typed y = n % 2 == 0 ? testing::draw_koren_triode(random, family).typed
                                    : testing::draw_power_law_triode(random, family).typed;
      std::string name =
          std::string(1, static_cast<char>('A' + static_cast<int>(family))) + std::to_string(n);
      y.plate_dissipation = testing::koren_generator::text(testing::koren_generator::significant(
          std::stod(y.plate_current[kPoints - 1]) * std::stod(y.low) * 0.7, 2));
      y.grid_dissipation = "1";
      tubes.push_back(plotted(file_of(y, name), name + ".TUB"));
    }
  return tubes;
}

std::string overlaps_of(const std::string& svg) {
  std::string all;
  for (const std::string& o : testing::svg_overlaps(svg, kAdvance)) all += "\n  " + o;
  return all;
}

TEST(PlotOverlap, NoTextOrMarkOverAnotherOneTubeAtATime) {
  for (const PlottedTube& t : test_tubes()) {
    SCOPED_TRACE(t.name);
    std::string svg = tube_plot_svg({t});
    EXPECT_EQ(overlaps_of(svg), "");
  }
}

TEST(PlotOverlap, NoTextOrMarkOverAnotherTwoTubesAtATime) {
  std::vector<PlottedTube> tubes = test_tubes();
  for (const PlottedTube& a : tubes)
    for (const PlottedTube& b : tubes) {
      SCOPED_TRACE(a.name + " beside " + b.name);
      EXPECT_EQ(overlaps_of(tube_plot_svg({a, b})), "");
    }
}

TEST(PlotOverlap, NoTextOrMarkOverAnotherForTubesOfEveryFamily) {
  std::vector<PlottedTube> tubes = family_tubes();
  for (std::size_t k = 0; k < tubes.size(); ++k) {
    SCOPED_TRACE(tubes[k].name);
    EXPECT_EQ(overlaps_of(tube_plot_svg({tubes[k]})), "");
    // Beside one of each other family, and beside another of its own.
    for (std::size_t other = k % 6; other < tubes.size(); other += 6) {
      std::size_t next = other == k ? (k + 1) % tubes.size() : other;
      SCOPED_TRACE("beside " + tubes[next].name);
      EXPECT_EQ(overlaps_of(tube_plot_svg({tubes[k], tubes[next]})), "");
    }
  }
}

// The plate characteristics too, from each tube's fitted model, alone and
// beside the next tube of another family.
TEST(PlotOverlap, NoTextOrMarkOverAnotherOnPlateCharacteristics) {
  std::vector<PlottedTube> tubes = family_tubes();
  std::vector<PlottedTube> modelled;
  std::vector<tube_model::KorenParameters> laws;
  for (const PlottedTube& t : tubes) {
    FittedModel fitted = fit_tube_model(points_of(t.tube));
    if (!fitted.valid) continue;
    modelled.push_back(t);
    laws.push_back(fitted.plate);
  }
  ASSERT_GE(modelled.size(), tubes.size() - 2);  // clean tubes all but always give a model
  for (std::size_t k = 0; k < modelled.size(); ++k) {
    SCOPED_TRACE(modelled[k].name);
    EXPECT_EQ(overlaps_of(plate_plot_svg({modelled[k]}, {laws[k]})), "");
    std::size_t next = (k + 6) % modelled.size();
    SCOPED_TRACE("beside " + modelled[next].name);
    EXPECT_EQ(overlaps_of(plate_plot_svg({modelled[k], modelled[next]}, {laws[k], laws[next]})),
              "");
  }
}

// The check itself: it finds what lies over another, and the turned title.
TEST(PlotOverlap, TheCheckSeesOverlapsAndTurnedTexts) {
  const std::string head = "<svg width=\"200\" height=\"100\">\n";
  EXPECT_EQ(overlaps_of(head + "<text x=\"10\" y=\"20\" font-size=\"10\">abcdef</text>\n"
                               "<text x=\"40\" y=\"24\" font-size=\"10\">g</text>\n"),
            "\n  abcdef  OVER  g");
  EXPECT_EQ(overlaps_of(head + "<text x=\"10\" y=\"20\" font-size=\"10\">abcdef</text>\n"
                               "<text x=\"47\" y=\"24\" font-size=\"10\">g</text>\n"),
            "");
  // Turned about (20, 50), twelve characters reach from y 14 to 86 at x 12.5 to 22.
  const std::string turned =
      "<text x=\"20\" y=\"50\" font-size=\"10\" text-anchor=\"middle\" "
      "transform=\"rotate(-90 20 50)\">" +
      std::string(12, 'x') + "</text>\n";
  EXPECT_EQ(overlaps_of(head + turned + "<text x=\"23\" y=\"15\" font-size=\"10\">a</text>\n"), "");
  EXPECT_NE(overlaps_of(head + turned + "<text x=\"21\" y=\"15\" font-size=\"10\">a</text>\n"), "");
  EXPECT_NE(overlaps_of(head + "<circle cx=\"30\" cy=\"17\" r=\"3.5\"/>\n"
                               "<text x=\"10\" y=\"20\" font-size=\"10\">abcdef</text>\n"),
            "");
  EXPECT_EQ(overlaps_of(head + "<circle cx=\"30\" cy=\"17\" r=\"3.5\"/>\n"
                               "<circle cx=\"31\" cy=\"17\" r=\"3.5\"/>\n"),
            "");
  EXPECT_NE(overlaps_of(head + "<text x=\"190\" y=\"20\" font-size=\"10\">abcdef</text>\n"), "");
}

}  // namespace
}  // namespace kestrin
