// SPDX-License-Identifier: MIT
#include "app/tube_check/triode_law_fit.h"

#include <cmath>

namespace kestrin {
namespace {

// x from 0.8 to 4: wider than any tube (three halves in theory, 1.2 to 2.5
// in practice) so the law bends as the points do, narrow enough that one
// slip cannot turn it into a step.
constexpr double kLeastPower = 0.25, kMostPower = 1.25, kCoarseStep = 0.05;

struct Solution {
  bool valid;
  double scale, inverse_mu, weighted_squares;
};

Solution solve_at(const TubePoints& p, const bool (&use)[2][kPoints],
                  const double (&tolerance)[2][kPoints], double power, double fixed_inverse_mu) {
  // Normal equations of Eg = A * u - m * Eb, u = Ib^power, each row weighted;
  // both plate voltages share a point's u.
  double u_of[kPoints];
  for (int j = 0; j < kPoints; ++j)
    u_of[j] = use[0][j] || use[1][j] ? std::pow(p.plate_current[j], power) : 0;
  double suu = 0, sub = 0, sbb = 0, sue = 0, sbe = 0;
  int count = 0;
  for (int c = 0; c < 2; ++c)
    for (int j = 0; j < kPoints; ++j) {
      if (!use[c][j]) continue;
      double w = 1 / (tolerance[c][j] * tolerance[c][j]);
      double u = u_of[j], b = -p.plate_voltage[c];
      double e = p.grid_voltage[c][j];
      suu += w * u * u, sub += w * u * b, sbb += w * b * b, sue += w * u * e, sbe += w * b * e;
      ++count;
    }
  Solution s{false, 0, 0, 0};
  if (std::isnan(fixed_inverse_mu)) {
    double det = suu * sbb - sub * sub;
    if (count < 4 || !(std::fabs(det) > 1e-12 * suu * sbb)) return s;
    s = {true, (sue * sbb - sbe * sub) / det, (suu * sbe - sub * sue) / det, 0};
  } else {
    // Eg + m * Eb = A * u, m given.
    if (count < 3 || !(suu > 0)) return s;
    s = {true, (sue - fixed_inverse_mu * sub) / suu, fixed_inverse_mu, 0};
  }
  for (int c = 0; c < 2; ++c)
    for (int j = 0; j < kPoints; ++j) {
      if (!use[c][j]) continue;
      double r = (p.grid_voltage[c][j] - (s.scale * u_of[j] - s.inverse_mu * p.plate_voltage[c])) /
                 tolerance[c][j];
      s.weighted_squares += r * r;
    }
  return s;
}

// The fit at a given power, with its errors.
TriodeLawFit fit_at(const TubePoints& p, const bool (&use)[2][kPoints],
                    const double (&tolerance)[2][kPoints], double power, double fixed_inverse_mu) {
  Solution s = solve_at(p, use, tolerance, power, fixed_inverse_mu);
  if (!s.valid || !std::isfinite(s.weighted_squares)) return {false, 0, 0, 0, 0, 0};
  TriodeLawFit fit{true, s.scale, power, s.inverse_mu, 0, 0};
  double squares = 0;
  int count = 0;
  for (int c = 0; c < 2; ++c)
    for (int j = 0; j < kPoints; ++j)
      if (use[c][j]) {
        double r =
            p.grid_voltage[c][j] - law_grid_voltage(fit, p.plate_current[j], p.plate_voltage[c]);
        squares += r * r;
        ++count;
      }
  fit.rms_error = std::sqrt(squares / count);
  fit.normalized_error = std::sqrt(s.weighted_squares / count);
  return fit;
}

}  // namespace

TriodeLawFit fit_triode_law(const TubePoints& p, const bool (&use)[2][kPoints],
                            const double (&tolerance)[2][kPoints], double fixed_inverse_mu) {
  auto squares = [&](double power) {
    Solution s = solve_at(p, use, tolerance, power, fixed_inverse_mu);
    return s.valid && std::isfinite(s.weighted_squares) ? s.weighted_squares : HUGE_VAL;
  };
  // A coarse search, then golden sections around its best step: the sum of
  // squares has one valley in p for points that follow any such law.
  double best = kLeastPower, best_squares = HUGE_VAL;
  for (double power = kLeastPower; power <= kMostPower + 1e-9; power += kCoarseStep) {
    double q = squares(power);
    if (q < best_squares) best = power, best_squares = q;
  }
  if (best_squares == HUGE_VAL) return {false, 0, 0, 0, 0, 0};
  constexpr double kGolden = 0.6180339887498949;
  double a = std::fmax(kLeastPower, best - kCoarseStep),
         b = std::fmin(kMostPower, best + kCoarseStep);
  double x1 = b - kGolden * (b - a), x2 = a + kGolden * (b - a);
  double q1 = squares(x1), q2 = squares(x2);
  for (int i = 0; i < 14; ++i) {
    if (q1 < q2) {
      b = x2, x2 = x1, q2 = q1, x1 = b - kGolden * (b - a), q1 = squares(x1);
    } else {
      a = x1, x1 = x2, q1 = q2, x2 = a + kGolden * (b - a), q2 = squares(x2);
    }
  }
  double power = q1 < q2 ? x1 : x2;
  if (std::fmin(q1, q2) > best_squares) power = best;
  return fit_at(p, use, tolerance, power, fixed_inverse_mu);
}

double law_grid_voltage(const TriodeLawFit& fit, double plate_current, double plate_voltage) {
  return fit.scale * std::pow(plate_current, fit.power) - fit.inverse_mu * plate_voltage;
}

}  // namespace kestrin
