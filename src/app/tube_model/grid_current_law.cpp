// SPDX-License-Identifier: MIT
#include "app/tube_model/grid_current_law.h"

#include <algorithm>
#include <cmath>

namespace kestrin::tube_model {
namespace {

// Fits grid current as share * Ib * ((Eg - onset) / Eb) ^ exponent. For a fixed onset the law is a
// straight line in logarithms, which fit_at solves directly; fit_grid_current_law then searches
// over the onset for the smallest error. Fewer usable points than this make a fit invalid.
constexpr int kLeastPoints = 3;

// Each condition keeps a logarithm's argument positive or drops a point without weight; fit_at
// applies the same test in both of its loops.
bool fitted(const GridCurrentPoint& p, double onset) {
  return p.weight > 0 && p.grid_current > 0 && p.plate_current > 0 && p.plate_voltage > 0 &&
         p.grid_voltage > onset;
}

GridCurrentFit fit_at(std::span<const GridCurrentPoint> points, double onset) {
  double sw = 0, sx = 0, sxx = 0, sy = 0, sxy = 0;
  int count = 0;
  for (const GridCurrentPoint& p : points) {
    if (!fitted(p, onset)) continue;
    double x = std::log((p.grid_voltage - onset) / p.plate_voltage);
    double y = std::log(p.grid_current / p.plate_current);
    sw += p.weight, sx += p.weight * x, sxx += p.weight * x * x, sy += p.weight * y,
        sxy += p.weight * x * y;
    ++count;
  }
  // Returned as it stands when the line cannot be solved: not valid, infinite error, and a zero
  // residual for every point, which points left out of a good fit also keep.
  GridCurrentFit fit{false, {0, 0, onset}, std::vector<double>(points.size(), 0), HUGE_VAL, count};
  // The determinant vanishes when all x are equal and the slope is undetermined; the limit is
  // relative to sw * sxx, so scaling the weights does not matter.
  double det = sw * sxx - sx * sx;
  if (count < kLeastPoints || !(det > 1e-12 * sw * sxx)) return fit;
  double b = (sw * sxy - sx * sy) / det, ln_c = (sy - b * sx) / sw;
  fit.law = {std::exp(ln_c), b, onset};
  double squares = 0;
  for (std::size_t i = 0; i < points.size(); ++i) {
    const GridCurrentPoint& p = points[i];
    if (!fitted(p, onset)) continue;
    double r = std::log(p.grid_current /
                        grid_current(fit.law, p.grid_voltage, p.plate_voltage, p.plate_current));
    fit.log_residuals[i] = r;
    squares += p.weight * r * r;
  }
  fit.normalized_error = std::sqrt(squares / count);
  fit.valid = std::isfinite(fit.normalized_error);
  return fit;
}

}  // namespace

double grid_current(const GridCurrentLaw& law, double grid_voltage, double plate_voltage,
                    double plate_current) {
  const double eg = grid_voltage;
  const double eb = plate_voltage;
  const double ib = plate_current;
  // At or below the onset the current is zero, and pow never sees a negative base; the negated
  // tests also send NaN here.
  if (!(eg > law.onset) || !(eb > 0) || !(ib > 0)) return 0;
  return law.share * ib * std::pow((eg - law.onset) / eb, law.exponent);
}

GridCurrentFit fit_grid_current_law(std::span<const GridCurrentPoint> points,
                                    GridCurrentOnsetBounds onset) {
  // The onset lies below every grid voltage that draws current.
  double high = onset.high;
  // With the lowest conducting grid voltage at 5 V, the onset can be at most 4.999 V, so that
  // point stays in the fit.
  for (const GridCurrentPoint& p : points)
    if (p.weight > 0 && p.grid_current > 0) high = std::min(high, p.grid_voltage - 1e-3);
  double low = std::min(onset.low, high);
  GridCurrentFit best = fit_at(points, high);
  if (high - low < 1e-6) return best;
  // A coarse scan, then finer ones around the best: the squares are smooth
  // in the onset but need not have a single valley.
  double step = (high - low) / 32, at = high, from = low, to = high;
  // Each pass searches one old step to either side of the best onset with a step 16 times finer: a
  // range of 32 V is scanned at 1, 1/16, 1/256 and 1/4096 V.
  for (int pass = 0; pass < 4; ++pass) {
    for (double e0 = from; e0 <= to + 1e-12; e0 += step) {
      GridCurrentFit fit = fit_at(points, e0);
      if (fit.valid && (!best.valid || fit.normalized_error < best.normalized_error))
        best = fit, at = e0;
    }
    from = std::max(low, at - step), to = std::min(high, at + step);
    step /= 16;
  }
  return best;
}

}  // namespace kestrin::tube_model
