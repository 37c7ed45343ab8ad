// SPDX-License-Identifier: MIT
#include "app/tube_check/grid_voltage_judge.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "app/tube_check/physics_limits.h"
#include "app/tube_check/triode_law_fit.h"

namespace kestrin {
namespace {

namespace L = physics_limits;
using tube_model::KorenFit;
using tube_model::TriodePoint;

// Scores each typed grid voltage by its distance from what two laws, fitted without its point,
// predict. Koren's law takes the points as a weighted list, the triode law takes the masks and
// steps. Each reading in use keeps the smaller of its two scores, and a score above 1 lies beyond
// the tolerance.
std::vector<TriodePoint> koren_points(const TubePoints& p, const double (&step)[2][kPoints],
                                      const bool (&use)[2][kPoints]) {
  // Unused points stay in the list at weight 0, so that reading j of line c is always at c *
  // kPoints + j, where the residuals are looked up.
  std::vector<TriodePoint> points;
  for (int c = 0; c < 2; ++c)
    for (int j = 0; j < kPoints; ++j)
      points.push_back({p.grid_voltage[c][j], p.plate_voltage[c], p.plate_current[j],
                        use[c][j] ? 1 / (step[c][j] * step[c][j]) : 0});
  return points;
}

// The tolerance of a law whose fit to the other points has this scatter
// (in reading steps), in units of the step.
double tolerance_steps(double scatter, int j) {
  // The first and last point have neighbours on one side only, so a law is carried beyond the
  // others to reach them.
  bool carried = j == 0 || j == kPoints - 1;
  return std::max(carried ? L::kCarriedReadingSteps : L::kReadingSteps, L::kScatterTimes * scatter);
}

}  // namespace

GridVoltageJudgement judge_grid_voltages(const TubePoints& typed, const double (&step)[2][kPoints],
                                         const bool (&use)[2][kPoints]) {
  const TubePoints& p = typed;
  GridVoltageJudgement out{};
  std::vector<TriodePoint> points = koren_points(p, step, use);
  out.law = tube_model::fit_koren(points, L::kKorenBounds);
  double tolerance[2][kPoints];
  for (int c = 0; c < 2; ++c) std::copy(std::begin(step[c]), std::end(step[c]), tolerance[c]);
  out.valid = out.law.valid;
  for (int j = 0; j < kPoints; ++j) {
    // An index unused in both lines keeps what `out{}` gave it, its prediction included.
    if (!use[0][j] && !use[1][j]) continue;
    bool left_out[2 * kPoints] = {};
    // Both lines' readings at j go together, as they share one plate current: of 16 readings, j =
    // 2 leaves out 2 and 10.
    left_out[j] = left_out[kPoints + j] = true;
    KorenFit koren = out.law.valid
                         ? tube_model::fit_koren_without(points, left_out, out.law, L::kKorenBounds)
                         : KorenFit{false, {}, {}, HUGE_VAL, 0};
    bool without[2][kPoints];
    for (int c = 0; c < 2; ++c)
      for (int k = 0; k < kPoints; ++k) without[c][k] = use[c][k] && k != j;
    TriodeLawFit power = fit_triode_law(p, without, tolerance);
    for (int c = 0; c < 2; ++c) {
      out.score[c][j] = 0;
      out.predicted[c][j] = p.grid_voltage[c][j];
      if (!use[c][j]) continue;
      double best = HUGE_VAL;
      if (koren.valid) {
        // The residual is typed less predicted: -12 with a residual of 0.5 was predicted as -12.5.
        double predicted =
            p.grid_voltage[c][j] -
            koren.residuals[static_cast<std::size_t>(c) * kPoints + static_cast<std::size_t>(j)];
        double score = std::fabs(koren.residuals[static_cast<std::size_t>(c) * kPoints +
                                                 static_cast<std::size_t>(j)]) /
                       (step[c][j] * tolerance_steps(koren.normalized_error, j));
        if (score < best) best = score, out.predicted[c][j] = predicted;
      }
      if (power.valid) {
        double predicted = law_grid_voltage(power, p.plate_current[j], p.plate_voltage[c]);
        double score = std::fabs(p.grid_voltage[c][j] - predicted) /
                       (step[c][j] * tolerance_steps(power.normalized_error, j));
        if (score < best) best = score, out.predicted[c][j] = predicted;
      }
      // With no finite score from either law the reading cannot be judged, and counts as 0 rather
      // than as far off.
      out.score[c][j] = std::isfinite(best) ? best : 0;
      out.valid = out.valid || power.valid;
    }
  }
  return out;
}

}  // namespace kestrin
