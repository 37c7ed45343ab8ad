// SPDX-License-Identifier: MIT
// The plate characteristics drawn from a known law: every typed point lies
// between the curves of the grid voltages around its own, the model is drawn
// solid only between the measured plate voltages, and nothing is drawn over
// another text or mark.
#include "app/plot/plate_plot.h"

#include <gtest/gtest.h>

#include <map>
#include <regex>

#include "app/tube_check/physics_checks.h"
#include "app/tube_check/tube_checks.h"
#include "support/koren_triodes.h"
#include "support/svg_boxes.h"

namespace kestrin {
namespace {

// The file the program writes for a generated triode, as typed, with the
// dissipation a tube of its size has (the hyperbola crosses the chart).
PlottedTube plotted(const testing::KorenTriode& t, const std::string& name) {
  testing::Typed y = t.typed;
  y.plate_dissipation = testing::koren_generator::text(
      testing::koren_generator::significant(t.plate_current[kPoints - 1] * t.plate_voltage[1], 3));
  y.grid_dissipation = "1";
  std::string file = typed_tube_file(y).value();
  file.replace(file.find("\"T\"\r\n"), 5, "\"" + name + "\"\r\n");
  TubeFileReading reading = read_tube_file(file);
  PlottedTube p{reading.tube, reading.warnings, name + ".TUB"};
  for (const auto& more : {check_tube(p.tube), check_physics(p.tube)})
    p.warnings.insert(p.warnings.end(), more.begin(), more.end());
  return p;
}

tube_model::KorenParameters law_of(const testing::KorenTriode& t) {
  return {t.mu, t.ex, t.kg1, t.kp, t.kvb};
}

struct Point {
  double x, y;
};

// The model's curves by grid voltage, each piece's points and whether solid.
struct Piece {
  std::vector<Point> points;
  bool solid;
};
std::map<double, std::vector<Piece>> model_curves(const std::string& svg) {
  std::map<double, std::vector<Piece>> curves;
  std::regex path("<path class=\"model\" d=\"([^\"]*)\"([^>]*)><title>grid voltage ([-.0-9]+) V");
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), path); it != std::sregex_iterator();
       ++it) {
    Piece piece{{}, (*it)[2].str().find("dasharray") == std::string::npos};
    std::string d = (*it)[1];
    char* p = d.data();
    while (*p != '\0') {
      while (*p == 'M' || *p == 'L' || *p == ' ') ++p;
      if (*p == '\0') break;
      double x = std::strtod(p, &p);
      double y = std::strtod(p, &p);
      piece.points.push_back({x, y});
    }
    curves[std::stod((*it)[3])].push_back(piece);
  }
  return curves;
}

// The curve's y at x, by its straight pieces; NaN where it is not drawn.
double curve_at(const std::vector<Piece>& pieces, double x) {
  for (const Piece& piece : pieces)
    for (std::size_t k = 1; k < piece.points.size(); ++k) {
      Point a = piece.points[k - 1], b = piece.points[k];
      if (x >= a.x && x <= b.x && b.x > a.x) return a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x);
    }
  return std::nan("");
}

TEST(PlatePlot, TypedPointsLieBetweenTheCurvesAroundThem) {
  std::mt19937_64 random(3232);
  int judged = 0;
  for (testing::TriodeFamily family : testing::kTriodeFamilies)
    for (int n = 0; n < 4; ++n) {
      testing::KorenTriode t = testing::draw_koren_triode(random, family);
      std::string name = "K";
      name += std::to_string(static_cast<int>(family) * 10 + n);
      SCOPED_TRACE(name);
      std::string svg = plate_plot_svg({plotted(t, name)}, {law_of(t)});
      std::map<double, std::vector<Piece>> curves = model_curves(svg);
      ASSERT_GE(curves.size(), 4u);
      // The typed points in the order drawn: low plate voltage first.
      std::regex circle("<circle cx=\"([-.0-9]+)\" cy=\"([-.0-9]+)\"[^>]*class=\"typed-point\"");
      std::vector<Point> points;
      for (auto it = std::sregex_iterator(svg.begin(), svg.end(), circle);
           it != std::sregex_iterator(); ++it)
        points.push_back({std::stod((*it)[1]), std::stod((*it)[2])});
      ASSERT_EQ(points.size(), 16u);
      double low_x = points[0].x, high_x = points[8].x;
      for (int c = 0; c < 2; ++c)
        for (int j = 0; j < kPoints; ++j) {
          double eg = t.grid_voltage[c][j];  // the law's own, before reading
          auto above = curves.lower_bound(eg);
          if (above == curves.end() || above == curves.begin()) continue;
          auto below = std::prev(above);
          Point p = points[static_cast<std::size_t>(c * kPoints + j)];
          // A higher grid voltage draws more current: higher up, a smaller y.
          double y_below = curve_at(below->second, p.x), y_above = curve_at(above->second, p.x);
          EXPECT_LE(p.y, y_below + 1) << "point " << j + 1 << " at Eg " << eg;
          EXPECT_GE(p.y, y_above - 1) << "point " << j + 1 << " at Eg " << eg;
          ++judged;
        }
      // Solid only between the measured plate voltages.
      for (const auto& [eg, pieces] : curves)
        for (const Piece& piece : pieces)
          if (piece.solid)
            for (const Point& q : piece.points) {
              EXPECT_GE(q.x, low_x - 1) << eg;
              EXPECT_LE(q.x, high_x + 1) << eg;
            }
      EXPECT_EQ(testing::svg_overlaps(svg, 0.6), std::vector<std::string>{});
    }
  EXPECT_GT(judged, 200);
}

TEST(PlatePlot, TwoTubesSideBySideWithoutOverlaps) {
  std::mt19937_64 random(3233);
  std::vector<testing::KorenTriode> triodes;
  for (testing::TriodeFamily family : testing::kTriodeFamilies)
    triodes.push_back(testing::draw_koren_triode(random, family));
  for (std::size_t a = 0; a < triodes.size(); ++a)
    for (std::size_t b = 0; b < triodes.size(); ++b) {
      SCOPED_TRACE(std::to_string(a) + " beside " + std::to_string(b));
      std::string svg = plate_plot_svg({plotted(triodes[a], "A"), plotted(triodes[b], "B")},
                                       {law_of(triodes[a]), law_of(triodes[b])});
      EXPECT_EQ(testing::svg_overlaps(svg, 0.6), std::vector<std::string>{});
    }
}

}  // namespace
}  // namespace kestrin
