// SPDX-License-Identifier: MIT
#include "app/tube_model/koren_fit.h"

#include <algorithm>
#include <cmath>

#include "app/tube_model/bounded_least_squares.h"

namespace kestrin::tube_model {
namespace {

// One more than the law's five parameters, so a fit has at least one residual more than it has
// unknowns.
constexpr int kLeastPoints = 6;
constexpr double kHuber = 2;  // robust scales before a residual is damped
// A fit from the power law reweighs four times; a refit starts from weights
// and a law that are nearly right already, and two rounds settle it.
constexpr int kReweighings = 4, kRefitReweighings = 2;
constexpr int kFullIterations = 200, kRefitIterations = 40;

// The order mu, Ex, Kg1, Kp, Kvb is shared with from_logs, so the two must change together. Every
// value has to be above 0 here, and exp on the way back keeps it so.
std::vector<double> as_logs(const KorenParameters& k) {
  return {std::log(k.mu), std::log(k.ex), std::log(k.kg1), std::log(k.kp), std::log(k.kvb)};
}
KorenParameters from_logs(std::span<const double> u) {
  return {std::exp(u[0]), std::exp(u[1]), std::exp(u[2]), std::exp(u[3]), std::exp(u[4])};
}
// A power-law start can lie outside the box, say a mu of 2000 against the default limit of 1000;
// this moves it to the edge before the descent.
KorenParameters clamped(KorenParameters k, const KorenBounds& b) {
  k.mu = std::clamp(k.mu, b.low.mu, b.high.mu);
  k.ex = std::clamp(k.ex, b.low.ex, b.high.ex);
  k.kg1 = std::clamp(k.kg1, b.low.kg1, b.high.kg1);
  k.kp = std::clamp(k.kp, b.low.kp, b.high.kp);
  k.kvb = std::clamp(k.kvb, b.low.kvb, b.high.kvb);
  return k;
}

int weighed(std::span<const TriodePoint> points) {
  return static_cast<int>(std::count_if(points.begin(), points.end(),
                                        [](const TriodePoint& p) { return p.weight > 0; }));
}

// The fit's figures at a law, with the given robust weights.
KorenFit figures(std::span<const TriodePoint> points, const KorenParameters& law) {
  KorenFit fit{true, law, {}, 0, weighed(points)};
  double squares = 0;
  for (const TriodePoint& p : points) {
    // Stored for left-out points too, because robust_weights looks residuals up by the point's
    // index.
    double r = p.grid_voltage - koren_grid_voltage(law, p.plate_current, p.plate_voltage);
    fit.residuals.push_back(r);
    if (p.weight > 0) squares += p.weight * r * r;
  }
  // The sum uses the points' own weights, not the damped ones, so errors from different rounds and
  // starts can be compared. The 1 avoids a division by zero when no point is weighed.
  fit.normalized_error = std::sqrt(squares / std::max(fit.points_used, 1));
  // One infinite or NaN residual among the weighed points carries through the sum and marks the
  // whole fit invalid.
  fit.valid = std::isfinite(fit.normalized_error);
  return fit;
}

// Huber weights from the residuals of the last fit.
std::vector<double> robust_weights(std::span<const TriodePoint> points, const KorenFit& fit) {
  std::vector<double> z;
  for (std::size_t i = 0; i < points.size(); ++i)
    if (points[i].weight > 0)
      z.push_back(std::fabs(fit.residuals[i]) * std::sqrt(points[i].weight));
  // With an even count this is the upper of the two middle values: the fourth smallest of six. It
  // needs at least one weighed point, which the callers' check against kLeastPoints ensures.
  auto middle = z.begin() + static_cast<std::ptrdiff_t>(z.size() / 2);
  std::nth_element(z.begin(), middle, z.end());
  // The factor 1.4826 turns a median absolute residual into a standard deviation for normally
  // distributed errors.
  double scale = std::max(1.0, 1.4826 * *middle);
  std::vector<double> w(points.size(), 0);
  for (std::size_t i = 0; i < points.size(); ++i) {
    if (!(points[i].weight > 0)) continue;
    // Worked out again because nth_element has reordered z, which also has no entries for left-out
    // points.
    double zi = std::fabs(fit.residuals[i]) * std::sqrt(points[i].weight);
    // With a median of 0.5 the scale is held at 1 and the limit is 2, so a normalised residual of
    // 8 keeps 2/8 of its weight.
    w[i] = points[i].weight * (zi > kHuber * scale ? kHuber * scale / zi : 1);
  }
  return w;
}

KorenFit descend(std::span<const TriodePoint> points, const KorenParameters& start,
                 const KorenBounds& bounds, int iterations, int reweighings) {
  LeastSquaresBox box{as_logs(bounds.low), as_logs(bounds.high)};
  KorenFit fit = figures(points, clamped(start, bounds));
  // The first round runs on the points' own weights; damping begins with the second, from the
  // residuals the first one left.
  std::vector<double> w(points.size());
  for (std::size_t i = 0; i < points.size(); ++i) w[i] = points[i].weight;
  for (int round = 0; round < reweighings; ++round) {
    // Captures w by reference, so each round sees the latest weights. The square root is there
    // because the minimiser squares what it gets, and a left-out point yields 0 to keep one
    // residual per point.
    auto residuals = [&](std::span<const double> u, std::span<double> r) {
      KorenParameters k = from_logs(u);
      for (std::size_t i = 0; i < points.size(); ++i) {
        const TriodePoint& p = points[i];
        r[i] = w[i] > 0
                   ? std::sqrt(w[i]) *
                         (p.grid_voltage - koren_grid_voltage(k, p.plate_current, p.plate_voltage))
                   : 0;
      }
    };
    LeastSquaresResult best =
        minimise_squares(residuals, points.size(), as_logs(fit.law), box, iterations);
    if (best.squares == HUGE_VAL) return {false, fit.law, {}, HUGE_VAL, fit.points_used};
    fit = figures(points, from_logs(best.parameters));
    // Stops before robust_weights, whose median would be meaningless with NaN among the residuals.
    if (!fit.valid) return fit;
    w = robust_weights(points, fit);
  }
  return fit;
}

// The three-halves-power law Eg = A * Ib^p - Eb / mu fitted over p: Koren's
// law well above cutoff, with Ex = 1/p and Kg1 = 2 A^Ex.
KorenParameters power_law_start(std::span<const TriodePoint> points) {
  KorenParameters best{10, 1.5, 1000, 100, 300};
  double best_squares = HUGE_VAL;
  // Powers 0.4 to 1.0 correspond to Ex from 2.5 down to 1. The small margin keeps 1.0 in the scan
  // despite rounding in the repeated additions.
  for (double power = 0.4; power <= 1.0 + 1e-9; power += 0.02) {
    double suu = 0, sub = 0, sbb = 0, sue = 0, sbe = 0;
    for (const TriodePoint& p : points) {
      if (!(p.weight > 0)) continue;
      // With b = -Eb the model is linear, Eg = a * u + m * b, and m comes out as 1 / mu.
      double u = std::pow(p.plate_current, power), b = -p.plate_voltage, w = p.weight;
      suu += w * u * u, sub += w * u * b, sbb += w * b * b;
      sue += w * u * p.grid_voltage, sbe += w * b * p.grid_voltage;
    }
    double det = suu * sbb - sub * sub;
    // Compared with suu * sbb, so the test does not depend on units. It skips a power at which u
    // and b are nearly proportional and a and m cannot be told apart.
    if (!(std::fabs(det) > 1e-12 * suu * sbb)) continue;
    double a = (sue * sbb - sbe * sub) / det, m = (suu * sbe - sub * sue) / det;
    if (!(a > 0) || !(m > 0)) continue;
    double squares = 0;
    for (const TriodePoint& p : points)
      if (p.weight > 0) {
        double r = p.grid_voltage - (a * std::pow(p.plate_current, power) - m * p.plate_voltage);
        squares += p.weight * r * r;
      }
    if (squares < best_squares) {
      double ex = 1 / power;
      // For example, power 0.5 and a = 100 give Ex = 2 and Kg1 = 2 * 100^2 = 20000. Kp and Kvb are
      // not determined here and get fixed starting values.
      best_squares = squares, best = {1 / m, ex, 2 * std::pow(a, ex), 100, 300};
    }
  }
  return best;
}

}  // namespace

KorenFit fit_koren(std::span<const TriodePoint> points, const KorenBounds& bounds) {
  if (weighed(points) < kLeastPoints) return {false, {}, {}, HUGE_VAL, weighed(points)};
  KorenParameters start = power_law_start(points);
  // The infinite error lets the first valid fit win; if none is valid, the caller gets the
  // power-law start marked invalid.
  KorenFit best{false, start, {}, HUGE_VAL, 0};
  // Kp from a sharp to a soft cutoff; the power law's Kg1 is right for the
  // sharp one only, so each start is descended in full.
  for (double kp : {3.0, 30.0, 300.0}) {
    KorenParameters k = start;
    k.kp = kp;
    KorenFit fit = descend(points, k, bounds, kFullIterations, kReweighings);
    if (fit.valid && fit.normalized_error < best.normalized_error) best = fit;
  }
  return best;
}

KorenFit refit_koren(std::span<const TriodePoint> points, const KorenFit& start,
                     const KorenBounds& bounds) {
  if (weighed(points) < kLeastPoints || !start.valid)
    return {false, start.law, {}, HUGE_VAL, weighed(points)};
  return descend(points, start.law, bounds, kRefitIterations, kRefitReweighings);
}

KorenFit fit_koren_without(std::span<const TriodePoint> points, std::span<const bool> left_out,
                           const KorenFit& start, const KorenBounds& bounds) {
  std::vector<TriodePoint> kept(points.begin(), points.end());
  // Zeroing the weight instead of erasing the point keeps the residuals in the caller's order.
  // Points beyond the end of left_out stay in.
  for (std::size_t i = 0; i < kept.size() && i < left_out.size(); ++i)
    if (left_out[i]) kept[i].weight = 0;
  return refit_koren(kept, start, bounds);
}

}  // namespace kestrin::tube_model
