// SPDX-License-Identifier: MIT
#include "app/tube_check/fitted_model.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "app/tube_model/koren_fit.h"

namespace kestrin {
namespace {

// A model whose worst point is off by more than this share of the largest
// plate current is not a model of the tube but of a slip, or of a tube the
// law cannot follow: none is given rather than one that misleads. Clean
// tubes of every family stay under 8 % (the README's figures).
constexpr double kWorstShareGiven = 0.2;
// A grid-current law needs three points to fix its share, power and onset.
constexpr int kLeastGridPoints = 3;
// The onset of grid current lies near the contact potential, a volt or so
// below zero grid voltage; the fit looks no lower than this, or than a volt
// below the lowest grid voltage that draws current.
constexpr double kLowestOnset = -2;

// Half a unit of the last decimal a value was typed with: how far a chart
// reading typed so may be off.
double half_last_digit(double typed) {
  for (int decimals = 0; decimals < 4; ++decimals) {
    double scaled = typed * std::pow(10.0, decimals);
    if (std::fabs(scaled - std::round(scaled)) < 1e-6 * std::max(1.0, std::fabs(scaled)))
      return 0.5 * std::pow(10.0, -decimals);
  }
  return 0.5e-4;
}

std::string fittable(const TubePoints& t) {
  if (!(t.plate_voltage[0] > 0) || !(t.plate_voltage[1] > 0))
    return "a plate voltage is not above 0 V";
  if (std::fabs(t.plate_voltage[0] - t.plate_voltage[1]) <=
      1e-6 * std::max(t.plate_voltage[0], t.plate_voltage[1]))
    return "the two plate voltages are the same, which leaves the amplification factor open";
  for (int c = 0; c < 2; ++c) {
    std::vector<double> distinct;
    for (int j = 0; j < kPoints; ++j)
      if (t.plate_current[j] > 0 &&
          std::find(distinct.begin(), distinct.end(), t.grid_voltage[c][j]) == distinct.end())
        distinct.push_back(t.grid_voltage[c][j]);
    if (distinct.size() < 3)
      return "fewer than three distinct grid voltages with plate current at the " +
             std::string(c == 0 ? "low" : "high") + " plate voltage";
  }
  return "";
}

// Each grid voltage weighed by how finely its line was read: half a unit
// of the line's finest last decimal. A line read to 0.5 V holds -12 beside
// -12.5; judged one by one, -12 would count a hundredth of -12.5.
std::vector<tube_model::TriodePoint> plate_points(const TubePoints& t) {
  std::vector<tube_model::TriodePoint> points;
  for (int c = 0; c < 2; ++c) {
    double sigma = HUGE_VAL;
    for (int j = 0; j < kPoints; ++j)
      sigma = std::min(sigma, half_last_digit(t.grid_voltage[c][j]));
    for (int j = 0; j < kPoints; ++j)
      points.push_back({t.grid_voltage[c][j], t.plate_voltage[c], t.plate_current[j],
                        t.plate_current[j] > 0 ? 1 / (sigma * sigma) : 0});
  }
  return points;
}

void fit_grid_law(const TubePoints& t, FittedModel& m) {
  std::vector<tube_model::GridCurrentPoint> points;
  double lowest_drawing = HUGE_VAL;
  for (int c = 0; c < 2; ++c)
    for (int j = 0; j < kPoints; ++j) {
      double ig = t.grid_current[c][j];
      // ln Ig is read to half its last digit, relatively: 0.05 for ".01".
      double sigma = ig > 0 ? std::max(half_last_digit(ig) / ig, 0.005) : 1;
      points.push_back({t.grid_voltage[c][j], t.plate_voltage[c], t.plate_current[j], ig,
                        ig > 0 ? 1 / (sigma * sigma) : 0});
      if (ig > 0) ++m.grid_points, lowest_drawing = std::min(lowest_drawing, t.grid_voltage[c][j]);
    }
  if (m.grid_points < kLeastGridPoints) return;
  // Below the lowest grid voltage that draws current, and no lower than the
  // highest one below it that draws none.
  double low = std::min(kLowestOnset, lowest_drawing - 1);
  for (int c = 0; c < 2; ++c)
    for (int j = 0; j < kPoints; ++j)
      if (!(t.grid_current[c][j] > 0) && t.plate_current[j] > 0 &&
          t.grid_voltage[c][j] < lowest_drawing)
        low = std::max(low, t.grid_voltage[c][j]);
  tube_model::GridCurrentFit fit = tube_model::fit_grid_current_law(points, {low, lowest_drawing});
  // A share that falls as the grid rises would draw an endless current at
  // the onset: no such law is given.
  if (!fit.valid || !(fit.law.exponent > 0)) return;
  m.grid_law = true;
  m.grid = fit.law;
}

}  // namespace

FittedModel fit_tube_model(const TubePoints& p) {
  FittedModel m{};
  m.typed = typed_points(p);
  const TubePoints& t = m.typed;
  m.refusal = fittable(t);
  if (!m.refusal.empty()) return m;
  std::vector<tube_model::TriodePoint> points = plate_points(t);
  tube_model::KorenFit fit = tube_model::fit_koren(points);
  if (!fit.valid) {
    m.refusal = "Koren's law could not be fitted to its points";
    return m;
  }
  m.plate = fit.law;
  m.points_fitted = fit.points_used;
  fit_grid_law(t, m);
  double sum = 0, grid_sum = 0;
  for (int c = 0; c < 2; ++c)
    for (int j = 0; j < kPoints; ++j) {
      tube_model::KorenSlopes s =
          tube_model::koren_slopes(m.plate, t.grid_voltage[c][j], t.plate_voltage[c]);
      ModelPoint& at = m.at[c][j];
      at.plate_current = s.plate_current;
      at.transconductance = s.transconductance;
      at.plate_resistance = s.plate_conductance > 0 ? s.plate_resistance() : HUGE_VAL;
      at.amplification = s.plate_conductance > 0 ? s.amplification() : 0;
      at.grid_current = m.grid_law ? tube_model::grid_current(m.grid, t.grid_voltage[c][j],
                                                              t.plate_voltage[c], s.plate_current)
                                   : 0;
      // A current the law cannot give (an overflow) makes the worst endless,
      // where max would pass a NaN by.
      double error = std::fabs(at.plate_current - t.plate_current[j]);
      if (!std::isfinite(error)) error = HUGE_VAL;
      sum += error, m.worst_error = std::max(m.worst_error, error);
      m.largest_current = std::max(m.largest_current, t.plate_current[j]);
      if (t.grid_current[c][j] > 0) {
        double grid_error = std::fabs(at.grid_current - t.grid_current[c][j]);
        grid_sum += grid_error, m.grid_worst_error = std::max(m.grid_worst_error, grid_error);
      }
    }
  m.mean_error = sum / (2 * kPoints);
  m.grid_mean_error = m.grid_points > 0 ? grid_sum / m.grid_points : 0;
  if (!(m.worst_error <= kWorstShareGiven * m.largest_current)) {
    double share = 100 * m.worst_error / m.largest_current;
    m.refusal =
        "Koren's law does not follow its points: off by " +
        (share < 1000 ? "up to " + std::to_string(static_cast<int>(std::round(share))) + " %"
                      : std::string("more than ten times")) +
        " of the largest plate current";
    return m;
  }
  m.valid = true;
  return m;
}

}  // namespace kestrin
