// SPDX-License-Identifier: MIT
#include "app/tube_model/koren_fit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace kestrin::tube_model {
namespace {

// Sixteen points of a law: eight plate currents from a tenth of the top to
// the top, at two plate voltages, each grid voltage exact.
std::vector<TriodePoint> points_of(const KorenParameters& law, double top, double eb_low,
                                   double eb_high, double sigma) {
  // Points 0 to 7 belong to eb_low and 8 to 15 to eb_high; the tests below pick points by index.
  std::vector<TriodePoint> points;
  for (double eb : {eb_low, eb_high})
    for (int j = 0; j < 8; ++j) {
      double ib = top * (0.1 + 0.9 * j / 7);
      // The law is inverted for Eg, so against itself its points have no residual beyond rounding;
      // a sigma of 0.5 gives a weight of 4.
      points.push_back({koren_grid_voltage(law, ib, eb), eb, ib, 1 / (sigma * sigma)});
    }
  return points;
}

struct Case {
  const char* name;
  KorenParameters law;
  double top, eb_low, eb_high, sigma;
};
const Case kCases[] = {
    {"high-mu", {100, 1.4, 1060, 600, 300}, .004, 150, 250, .1},
    {"medium-mu", {21.5, 1.3, 1180, 84, 300}, .03, 150, 300, .5},
    {"power", {4, 1.4, 1550, 65, 300}, .3, 250, 400, 1},
    {"transmitting", {160, 1.35, 900, 500, 2000}, 1, 1000, 1500, 1},
};

TEST(KorenFit, ExactPointsAreFittedToWithinAHundredthOfTheirSigma) {
  for (const Case& c : kCases) {
    std::vector<TriodePoint> points = points_of(c.law, c.top, c.eb_low, c.eb_high, c.sigma);
    KorenFit fit = fit_koren(points);
    ASSERT_TRUE(fit.valid) << c.name;
    EXPECT_LT(fit.normalized_error, 0.01) << c.name;
    EXPECT_NEAR(fit.law.mu, c.law.mu, 0.02 * c.law.mu) << c.name;
    ASSERT_EQ(fit.residuals.size(), points.size());
    // The fitted law draws the same current between the points.
    double eg = koren_grid_voltage(c.law, c.top / 2, (c.eb_low + c.eb_high) / 2);
    // For the first case this is 200 V, between the two fitted plate voltages; half the top
    // current falls between j = 3 (0.49 of the top) and j = 4 (0.61).
    double mid = (c.eb_low + c.eb_high) / 2;
    EXPECT_NEAR(koren_plate_current(fit.law, eg, mid), c.top / 2, 0.01 * c.top) << c.name;
  }
}

TEST(KorenFit, ParametersStayInTheirBox) {
  KorenBounds narrow;
  // The points' law has kp 65 and kvb 300, both under this box, so the fit must stay valid with
  // the true law shut out.
  narrow.low.kp = 200, narrow.high.kp = 300;
  narrow.low.kvb = 1000, narrow.high.kvb = 1500;
  KorenFit fit = fit_koren(points_of(kCases[2].law, .3, 250, 400, 1), narrow);
  ASSERT_TRUE(fit.valid);
  EXPECT_GE(fit.law.kp, 200 * (1 - 1e-9));
  EXPECT_LE(fit.law.kp, 300 * (1 + 1e-9));
  EXPECT_GE(fit.law.kvb, 1000 * (1 - 1e-9));
  EXPECT_LE(fit.law.kvb, 1500 * (1 + 1e-9));
}

TEST(KorenFit, OneStrayPointBarelyMovesTheRest) {
  std::vector<TriodePoint> points = points_of(kCases[1].law, .03, 150, 300, .5);
  points[11].grid_voltage += 6;  // twelve sigma off
  KorenFit fit = fit_koren(points);
  ASSERT_TRUE(fit.valid);
  // Residuals are in volts, given minus fitted: over 4 of the 6 V must remain, so the fit may give
  // way by less than 2 V here.
  EXPECT_GT(fit.residuals[11], 4);
  for (std::size_t i = 0; i < points.size(); ++i)
    if (i != 11) {
      EXPECT_LT(std::fabs(fit.residuals[i]), 1) << i;
    }
}

TEST(KorenFit, LeftOutThePointShowsItsWholeSlip) {
  std::vector<TriodePoint> points = points_of(kCases[0].law, .004, 150, 250, .1);
  points[3].grid_voltage -= 1.0;
  KorenFit full = fit_koren(points);
  bool left_out[16] = {};
  left_out[3] = true;
  KorenFit without = fit_koren_without(points, left_out, full);
  ASSERT_TRUE(without.valid);
  EXPECT_EQ(without.points_used, 15);
  // A left-out point still gets a residual, taken against the law fitted to the other 15, so the 1
  // V slip comes back nearly whole and with its sign.
  EXPECT_NEAR(without.residuals[3], -1.0, 0.05);
  EXPECT_LT(without.normalized_error, 0.2);
}

TEST(KorenFit, TooFewPointsFitNothing) {
  std::vector<TriodePoint> points = points_of(kCases[0].law, .004, 150, 250, .1);
  // Weight 0 takes a point out of the fit: five remain, all at 150 V.
  for (std::size_t i = 5; i < points.size(); ++i) points[i].weight = 0;
  EXPECT_FALSE(fit_koren(points).valid);
}

}  // namespace
}  // namespace kestrin::tube_model
