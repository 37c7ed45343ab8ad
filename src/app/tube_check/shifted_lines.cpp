// SPDX-License-Identifier: MIT
#include "app/tube_check/shifted_lines.h"

#include <cmath>
#include <vector>

#include "app/tube_check/physics_limits.h"
#include "app/tube_model/koren_fit.h"

namespace kestrin {
namespace {

namespace L = physics_limits;
using tube_model::TriodePoint;

// The points with one line put back a point later (-1: as typed).
std::vector<TriodePoint> points_with(const TubePoints& p, const double (&step)[2][kPoints],
                                     ShiftedLine shifted) {
  std::vector<TriodePoint> points;
  for (int c = 0; c < 2; ++c)
    for (int j = 0; j < kPoints; ++j) {
      double eg = p.grid_voltage[c][j], ib = p.plate_current[j],
             weight = 1 / (step[c][j] * step[c][j]);
      bool eg_line = (shifted == ShiftedLine::grid_voltage_low && c == 0) ||
                     (shifted == ShiftedLine::grid_voltage_high && c == 1);
      if (eg_line) {
        // Point j's own value was typed at point j - 1; point 0's is lost.
        if (j == 0)
          weight = 0;
        else
          eg = p.grid_voltage[c][j - 1];
      }
      if (shifted == ShiftedLine::plate_current) {
        if (j == 0)
          weight = 0;
        else
          ib = p.plate_current[j - 1];
      }
      points.push_back({eg, p.plate_voltage[c], ib, weight});
    }
  return points;
}

// The law follows the points.
bool follows(const std::vector<TriodePoint>& points) {
  tube_model::KorenFit fit = tube_model::fit_koren(points, L::kKorenBounds);
  // On average within a step, as clean tubes lie (0.7 at most), and each
  // point within the steps a slip must exceed.
  if (!fit.valid || fit.normalized_error > 1) return false;
  for (std::size_t i = 0; i < points.size(); ++i)
    if (points[i].weight > 0 &&
        std::fabs(fit.residuals[i]) * std::sqrt(points[i].weight) > L::kReadingSteps)
      return false;
  return true;
}

}  // namespace

ShiftedLine find_shifted_line(const TubePoints& typed, const double (&step)[2][kPoints]) {
  const TubePoints& p = typed;
  constexpr int last = kPoints - 1;
  ShiftedLine candidates[3] = {ShiftedLine::none, ShiftedLine::none, ShiftedLine::none};
  int count = 0;
  if (p.plate_current[last] == p.plate_current[last - 1])
    candidates[count++] = ShiftedLine::plate_current;
  if (p.grid_voltage[0][last] == p.grid_voltage[0][last - 1])
    candidates[count++] = ShiftedLine::grid_voltage_low;
  if (p.grid_voltage[1][last] == p.grid_voltage[1][last - 1])
    candidates[count++] = ShiftedLine::grid_voltage_high;
  if (count == 0 || follows(points_with(p, step, ShiftedLine::none))) return ShiftedLine::none;
  for (int k = 0; k < count; ++k)
    if (follows(points_with(p, step, candidates[k]))) return candidates[k];
  return ShiftedLine::none;
}

}  // namespace kestrin
