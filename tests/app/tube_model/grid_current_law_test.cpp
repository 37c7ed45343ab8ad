// SPDX-License-Identifier: MIT
#include "app/tube_model/grid_current_law.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace kestrin::tube_model {
namespace {

// Points 0 to 7 lie at 1000 V and 8 to 15 at 1500 V; the tests below alter points by these
// indices.
std::vector<GridCurrentPoint> points_of(const GridCurrentLaw& law) {
  std::vector<GridCurrentPoint> points;
  for (double eb : {1000.0, 1500.0})
    for (int j = 0; j < 8; ++j) {
      // Eg runs from -6 to 50 V while Ib rises from 0.05 to 0.33 A; j = 0 lies below the onset of
      // the laws used here, so points 0 and 8 carry no grid current.
      double eg = -6 + 8 * j, ib = 0.05 + 0.04 * j;
      points.push_back({eg, eb, ib, grid_current(law, eg, eb, ib), 1 / (0.05 * 0.05)});
    }
  return points;
}

TEST(GridCurrentLaw, ExactPointsGiveTheLawBack) {
  struct Case {
    GridCurrentLaw law;
    GridCurrentOnsetBounds onset;
  } cases[] = {
      {{0.6, 0.55, 0}, {0, 0}},
      {{1.5, 0.9, -1.5}, {-3, 0}},
      {{0.3, 1.2, 0.8}, {-2, 2}},
  };
  for (const Case& c : cases) {
    // Equal bounds pin the onset, as {0, 0} does in the first case; the others leave it free in a
    // range that holds the true value.
    GridCurrentFit fit = fit_grid_current_law(points_of(c.law), c.onset);
    ASSERT_TRUE(fit.valid);
    EXPECT_NEAR(fit.law.share, c.law.share, 1e-3 * c.law.share);
    EXPECT_NEAR(fit.law.exponent, c.law.exponent, 1e-3);
    EXPECT_NEAR(fit.law.onset, c.law.onset, 1e-3);
    EXPECT_LT(fit.normalized_error, 1e-3);
  }
}

TEST(GridCurrentLaw, NoCurrentBelowTheOnset) {
  GridCurrentLaw law{0.6, 0.55, 0.5};
  EXPECT_EQ(grid_current(law, 0.5, 1000, 0.2), 0);
  EXPECT_GT(grid_current(law, 0.6, 1000, 0.2), 0);
}

TEST(GridCurrentLaw, AStrayPointShowsInItsResidual) {
  std::vector<GridCurrentPoint> points = points_of({0.6, 0.55, 0});
  points[5].grid_current *= 10;  // typed in the wrong unit
  GridCurrentFit fit = fit_grid_current_law(points);
  ASSERT_TRUE(fit.valid);
  double worst = 0;
  std::size_t at = 0;
  for (std::size_t i = 0; i < points.size(); ++i)
    if (std::fabs(fit.log_residuals[i]) > worst) worst = std::fabs(fit.log_residuals[i]), at = i;
  EXPECT_EQ(at, 5u);
}

TEST(GridCurrentLaw, TooFewPointsWithCurrentFitNothing) {
  std::vector<GridCurrentPoint> points = points_of({0.6, 0.55, 0});
  // Point 0 at -6 V has no current already, so point 1 at 2 V is left as the only one with any.
  for (std::size_t i = 2; i < points.size(); ++i) points[i].grid_current = 0;
  EXPECT_FALSE(fit_grid_current_law(points).valid);
}

}  // namespace
}  // namespace kestrin::tube_model
