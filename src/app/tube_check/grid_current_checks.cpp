// SPDX-License-Identifier: MIT
#include "app/tube_check/grid_current_checks.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "app/tube_check/physics_limits.h"
#include "app/tube_check/reading_precision.h"
#include "app/tube_model/grid_current_law.h"

namespace kestrin {
namespace {

namespace L = physics_limits;

// The least a typed grid current can differ by: its last decimal, or the
// table's 1E-4 A.
double unit_of(double ig) {
  return std::max(last_decimal(ig), 1e-4);
}

// A whole line in mA: every grid current drawn lies above its plate current,
// and a thousandth of each would not.
bool check_milliamperes(PhysicsWarnings& w, int c) {
  const TubePoints& t = w.typed;
  int drawn = 0, above = 0, first = -1;
  for (int j = 0; j < kPoints; ++j) {
    if (!(t.grid_current[c][j] > 0)) continue;
    ++drawn;
    if (t.grid_current[c][j] > t.plate_current[j] &&
        t.grid_current[c][j] / 1000 < t.plate_current[j]) {
      ++above;
      if (first < 0) first = j;
    }
  }
  if (drawn == 0 || above < drawn) return false;
  for (bool& n : w.ig_named[c]) n = true;
  w.warn(kEveryPoint, PointValue::grid_current, c, {kFirstSegmentLine, kGridCurrentField[c]},
         "the grid currents " + w.at[c] + " lie above the plate currents at " +
             std::to_string(above) + " of the 8 points (" + w.grid_current_text(c, first) +
             " at point " + std::to_string(first + 1) + " against " +
             single_text(t.plate_current[first]) +
             " A): typed in mA instead of A? A thousandth of them would be " +
             plain_number(t.grid_current[c][first] / 1000, 7) + " A");
  return true;
}

// The two lines swapped: wherever either line draws current the high plate
// voltage's lies above, at two points at least.
bool check_swapped(PhysicsWarnings& w, bool (&over)[kPoints]) {
  const TubePoints& t = w.typed;
  int drawn = 0, above = 0;
  for (int j = 0; j < kPoints; ++j) {
    double low = t.grid_current[0][j], high = t.grid_current[1][j];
    if (!(low > 0) && !(high > 0)) continue;
    ++drawn;
    if (high > low * (1 + L::kGridCurrentOrderShare) + unit_of(low)) over[j] = true, ++above;
  }
  if (above < L::kSwappedGridCurrentPoints || above < drawn) return false;
  w.warn(kEveryPoint, PointValue::grid_current, -1, {kFirstSegmentLine, kGridCurrentField[1]},
         "the grid currents " + w.at[1] + " lie above those " + w.at[0] + " at " +
             std::to_string(above) +
             " of the 8 points; the higher plate voltage draws the electrons away from the "
             "grid: the two lines swapped?");
  return true;
}

void check_points(PhysicsWarnings& w, int c) {
  const TubePoints& t = w.typed;
  for (int j = 0; j < kPoints; ++j) {
    double ig = t.grid_current[c][j];
    if (ig < 0)
      w.warn_grid_current(c, j,
                          "Ig " + w.at[c] + " is " + w.grid_current_text(c, j) + ", below zero");
    else if (ig > t.plate_current[j])
      w.warn_grid_current(
          c, j,
          "Ig " + w.at[c] + " is " + w.grid_current_text(c, j) + ", not below the plate current " +
              single_text(t.plate_current[j]) + " A" +
              (ig / 1000 < t.plate_current[j] ? ": typed in mA instead of A?" : ""));
  }
}

// ln(Ig / Ib) as a quadratic in Eg through the points weighed: a smooth
// share with no law behind it, for lines the current-division law does not
// describe (current drawn with the grid negative) and beside it where it
// does. Returns the prediction at `at`, 0 when too few points.
struct Smooth {
  double predicted;  // Ig / Ib at the point; 0: too few points
  double scatter;    // sqrt(sum weight * residual^2 / points), as the law's fit gives it
};
Smooth smooth_share(const std::vector<tube_model::GridCurrentPoint>& points, double at) {
  double m[3][4] = {};
  int count = 0;
  for (const auto& p : points) {
    if (!(p.weight > 0)) continue;
    double x[3] = {1, p.grid_voltage, p.grid_voltage * p.grid_voltage};
    double y = std::log(p.grid_current / p.plate_current);
    for (int a = 0; a < 3; ++a) {
      for (int b = 0; b < 3; ++b) m[a][b] += p.weight * x[a] * x[b];
      m[a][3] += p.weight * x[a] * y;
    }
    ++count;
  }
  if (count < L::kLeastGridCurrentPoints - 1) return {0, 0};
  for (int k = 0; k < 3; ++k) {  // Gauss-Jordan on the 3 by 3 normal equations
    if (!(std::fabs(m[k][k]) > 1e-300)) return {0, 0};
    for (int i = 0; i < 3; ++i) {
      if (i == k) continue;
      double f = m[i][k] / m[k][k];
      for (int c = k; c < 4; ++c) m[i][c] -= f * m[k][c];
    }
  }
  double q[3] = {m[0][3] / m[0][0], m[1][3] / m[1][1], m[2][3] / m[2][2]};
  auto ln_share = [&](double eg) { return q[0] + q[1] * eg + q[2] * eg * eg; };
  double squares = 0;
  for (const auto& p : points)
    if (p.weight > 0) {
      double r = std::log(p.grid_current / p.plate_current) - ln_share(p.grid_voltage);
      squares += p.weight * r * r;
    }
  double v = ln_share(at);
  return std::isfinite(v) ? Smooth{std::exp(v), std::sqrt(squares / count)} : Smooth{0, 0};
}

// Each grid current drawn, judged by the better of the current-division law
// and the smooth share of the others of its line (at least four of them).
void check_law(PhysicsWarnings& w, int c) {
  const TubePoints& t = w.typed;
  std::vector<tube_model::GridCurrentPoint> points;
  bool judged[kPoints];
  int drawn = 0;
  bool division = true;
  for (int j = 0; j < kPoints; ++j) {
    double ig = t.grid_current[c][j];
    judged[j] = ig > 0 && !w.ig_named[c][j] && !w.eg_named[c][j];
    bool fitted = judged[j] && ig > L::kLeastGridCurrent;
    // sigma of ln Ig: half its last decimal, and the law's own misfit.
    double sigma = 0.5 * unit_of(ig) / std::max(ig, 1e-9) + L::kGridCurrentLawShare;
    points.push_back({t.grid_voltage[c][j], t.plate_voltage[c], t.plate_current[j], ig,
                      fitted ? 1 / (sigma * sigma) : 0});
    if (fitted) ++drawn;
    // Current drawn with the grid clearly negative is no current division
    // (leakage, gas, or a tube the law does not describe).
    if (ig > 0 && t.grid_voltage[c][j] <= L::kLowestOnset) division = false;
  }
  if (drawn < L::kLeastGridCurrentPoints) return;
  tube_model::GridCurrentOnsetBounds onset{L::kLowestOnset, L::kHighestOnset};
  // Of the points beyond their tolerance, the slip is the one whose leaving
  // out lets the law fit the rest best: a slip bends the law for the others.
  int worst_j = -1;
  double cleanest = HUGE_VAL, worst_predicted = 0;
  for (int j = 0; j < kPoints; ++j) {
    if (!judged[j]) continue;
    std::vector<tube_model::GridCurrentPoint> others = points;
    others[static_cast<std::size_t>(j)].weight = 0;
    bool below = false, above = false;  // others drawn before and after it
    for (int k = 0; k < kPoints; ++k)
      if (k != j && others[static_cast<std::size_t>(k)].weight > 0) {
        below = below || k < j;
        above = above || k > j;
      }
    double ig = t.grid_current[c][j];
    double slack = std::log(1 + 0.5 * unit_of(ig) / std::max(ig, 1e-9));
    auto score_of = [&](double predicted, double scatter) {
      // Below the lowest current drawn, the others cannot tell where the
      // current begins: that one is judged only when it lies below.
      double off = predicted > 0 ? std::log(ig / predicted) : HUGE_VAL;
      // A value at the least a chart shows may stand for anything below.
      if (ig <= L::kLeastGridCurrent) off = std::max(off, 0.0);
      if (!below) off = std::min(off, 0.0);
      double allowed = std::max(std::log(!below   ? L::kGridCurrentOnsetFactor
                                         : !above ? L::kGridCurrentCarriedFactor
                                                  : L::kGridCurrentFactor),
                                L::kScatterTimes * scatter * L::kGridCurrentLawShare);
      return (std::fabs(off) - slack) / allowed;
    };
    double score = HUGE_VAL, predicted = 0, scatter = HUGE_VAL;
    if (division) {
      tube_model::GridCurrentFit fit = tube_model::fit_grid_current_law(others, onset);
      if (fit.valid) {
        predicted = tube_model::grid_current(fit.law, t.grid_voltage[c][j], t.plate_voltage[c],
                                             t.plate_current[j]);
        score = score_of(predicted, fit.normalized_error);
        scatter = fit.normalized_error;
      }
    }
    Smooth smooth = smooth_share(others, t.grid_voltage[c][j]);
    double smooth_ig = smooth.predicted * t.plate_current[j];
    // A quadratic carried beyond the last of the others strays upward: it
    // judges the points below that one.
    if (above && smooth_ig > 0 && score_of(smooth_ig, smooth.scatter) < score)
      score = score_of(smooth_ig, smooth.scatter), predicted = smooth_ig, scatter = smooth.scatter;
    if (std::isfinite(score) && score > 1 && scatter < cleanest)
      cleanest = scatter, worst_j = j, worst_predicted = predicted;
  }
  if (worst_j < 0) return;
  double ig = t.grid_current[c][worst_j];
  w.warn_grid_current(c, worst_j,
                      "Ig " + w.at[c] + " is " + w.grid_current_text(c, worst_j) + ", far " +
                          (ig > worst_predicted ? "above" : "below") +
                          " the curve through the other points (" + amperes(worst_predicted) + ")");
}

// The outlier of a fall: the point below both its neighbours, or the one
// before it when that one stands above both of its own.
int outlier_of_fall(const double (&v)[kPoints], int j) {
  if (j + 1 < kPoints && v[j + 1] >= v[j - 1]) return j;
  if (j - 2 >= 0 && v[j - 2] <= v[j]) return j - 1;
  return j;
}

void check_rise(PhysicsWarnings& w, int c) {
  const TubePoints& t = w.typed;
  for (int j = 1; j < kPoints; ++j) {
    double before = t.grid_current[c][j - 1], now = t.grid_current[c][j];
    if (w.ig_named[c][j] || w.ig_named[c][j - 1]) continue;
    if (!(now + unit_of(now) < before * (1 - L::kGridCurrentFall))) continue;
    int k = outlier_of_fall(t.grid_current[c], j);
    int other = k == j ? j - 1 : j;
    w.warn_grid_current(c, k,
                        "Ig " + w.at[c] + " is " + w.grid_current_text(c, k) + ", " +
                            (k == j ? "below" : "above") + " the " + w.grid_current_text(c, other) +
                            " of point " + std::to_string(other + 1) +
                            ", while the grid voltage rises");
  }
}

}  // namespace

void check_grid_currents(PhysicsWarnings& w) {
  bool line_done[2] = {check_milliamperes(w, 0), check_milliamperes(w, 1)};
  bool over[kPoints] = {};
  if (!line_done[0] && !line_done[1] && check_swapped(w, over)) return;
  for (int c = 0; c < 2; ++c) {
    if (line_done[c]) continue;
    check_points(w, c);
    check_law(w, c);
    check_rise(w, c);
  }
  if (line_done[0] || line_done[1]) return;
  for (int j = 0; j < kPoints; ++j)
    if (over[j] && !w.ig_named[0][j] && !w.ig_named[1][j])
      w.warn_grid_current(1, j,
                          "Ig " + w.at[1] + " is " + w.grid_current_text(1, j) + ", above the " +
                              w.grid_current_text(0, j) + " " + w.at[0] +
                              ": the higher plate voltage draws more of the current to the plate");
}

}  // namespace kestrin
