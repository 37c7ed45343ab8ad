// SPDX-License-Identifier: MIT
// Koren's law fitted to clean triodes drawn apart from the fit, as typed:
// tubes of its own law it must follow to within their reading; tubes of the
// three-halves-power law with a remote-cutoff tail it follows less well, and
// the figures are printed for the record.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

#include "app/tube_model/koren_fit.h"
#include "support/koren_triodes.h"
#include "support/power_law_triodes.h"

namespace kestrin::tube_model {
namespace {

using testing::kTriodeFamilies;
using testing::TriodeFamily;
using testing::typed_value;

template <class Triode>
std::vector<TriodePoint> typed_points(const Triode& t) {
  std::vector<TriodePoint> points;
  for (int c = 0; c < 2; ++c)
    for (int j = 0; j < kPoints; ++j) {
      // A reading rounds to half its step; sigma a third of the step.
      double sigma = t.reading_step[c] / 3;
      auto typed = [](const std::string& text) { return static_cast<double>(typed_value(text)); };
      points.push_back({typed(t.typed.grid_voltage[c][j]),
                        typed(c == 0 ? t.typed.low : t.typed.high), typed(t.typed.plate_current[j]),
                        1 / (sigma * sigma)});
    }
  return points;
}

// The worst residual in reading steps, all points fitted.
template <class Triode>
double worst_steps(const Triode& t) {
  std::vector<TriodePoint> points = typed_points(t);
  KorenFit fit = fit_koren(points);
  if (!fit.valid) return HUGE_VAL;
  double worst = 0;
  for (std::size_t i = 0; i < points.size(); ++i)
    worst = std::fmax(worst, std::fabs(fit.residuals[i]) / t.reading_step[i / kPoints]);
  return worst;
}

TEST(KorenFitGenerated, FollowsTubesOfItsOwnLawWithinTheirReading) {
  std::mt19937_64 random(20270104);
  for (TriodeFamily family : kTriodeFamilies) {
    double worst = 0, worst_other = 0;
    for (int n = 0; n < 40; ++n) {
      worst = std::fmax(worst, worst_steps(testing::draw_koren_triode(random, family)));
      worst_other =
          std::fmax(worst_other, worst_steps(testing::draw_power_law_triode(random, family)));
    }
    std::printf("%-22s worst residual, reading steps: Koren-law tubes %.2f, power-law tubes %.2f\n",
                testing::family_name(family), worst, worst_other);
    EXPECT_LT(worst, 1.0) << testing::family_name(family);
  }
}

}  // namespace
}  // namespace kestrin::tube_model
