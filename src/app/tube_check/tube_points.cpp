// SPDX-License-Identifier: MIT
#include "app/tube_check/tube_points.h"

#include <cmath>

#include "app/tube_check/tube_checks.h"

namespace kestrin {

double rounded_to(double v, int decimals) {
  if (!std::isfinite(v) || std::fabs(v) >= 1e11) return v;
  double scale = std::pow(10.0, decimals);
  double r = std::round(v * scale) / scale;
  return r == 0 ? 0 : r;  // never a "-0"
}

double grid_current_slack(int point) {
  return point == kPoints - 1 ? 2e-4 : 1e-4;
}

double grid_voltage_slack(const TubePoints& p, int plate, int point) {
  double floors = plate == kHighPlate ? 2 : 1;
  // Beyond the floors, the single-precision slope and intercept they come from.
  return floors * 1e-4 * (1 + std::fabs(p.plate_current[point])) +
         1e-6 * std::fabs(p.grid_voltage[plate][point]);
}

double grid_current_read_back_slack(const TubePoints& p, int plate, int point) {
  return grid_current_slack(point) + 1e-6 +
         grid_voltage_slack(p, plate, point) * std::fabs(p.plate_current[point]) /
             std::fabs(p.plate_voltage[plate]);
}

double typed_value(double low, double slack) {
  if (!std::isfinite(low) || std::fabs(low) >= 1e11) return low;
  // The fewest decimals first. The table is floored, so a value comes back
  // below what was typed (the one above is taken where both fit), but its
  // slope and value at 0 A are singles, whose rounding can leave it a hair
  // above: both ways are searched.
  for (int decimals = 0; decimals <= 4; ++decimals) {
    double scale = std::pow(10.0, decimals);
    double below = std::floor(low * scale + 1e-9) / scale;
    double above = std::ceil(low * scale - 1e-9) / scale;
    bool fits_below = below >= low - slack, fits_above = above <= low + slack;
    if (fits_below || fits_above) {
      double v = fits_above ? above : below;
      return v == 0 ? 0 : v;
    }
  }
  return rounded_to(low, 4);
}

TubePoints typed_points(const TubePoints& read_back) {
  const TubePoints& p = read_back;
  TubePoints t = p;
  for (int c = 0; c < 2; ++c)
    for (int j = 0; j < kPoints; ++j) {
      t.grid_voltage[c][j] = typed_value(p.grid_voltage[c][j], grid_voltage_slack(p, c, j));
      t.grid_current[c][j] =
          typed_value(p.grid_current[c][j], grid_current_read_back_slack(p, c, j));
    }
  return t;
}

TubePoints points_of(const TubeFile& t) {
  TubePoints p{};
  p.plate_voltage[kLowPlate] = static_cast<double>(t.plate_voltage_low);
  p.plate_voltage[kHighPlate] = static_cast<double>(t.plate_voltage_high);
  for (int j = 0; j < kPoints; ++j) {
    const TubeFileSegment& s = t.segments[j < kSegments ? j : kSegments - 1];
    bool end = j == kPoints - 1;
    double ib = static_cast<double>(end ? s.plate_current_end : s.plate_current_start);
    p.plate_current[j] = ib;
    double slope[2] = {s.row.slope_low, slope_high(s)};
    double intercept[2] = {s.row.intercept_low, intercept_high(s)};
    double adjusted[2] = {s.row.adjusted_low, s.row.adjusted_high};
    if (end) {
      adjusted[kLowPlate] += s.row.adjusted_low_delta;
      adjusted[kHighPlate] += s.row.adjusted_high_delta;
    }
    for (int c = 0; c < 2; ++c) {
      double eg = slope[c] * ib + intercept[c];
      p.grid_voltage[c][j] = eg;
      p.grid_current[c][j] = adjusted[c] + eg * ib / p.plate_voltage[c];
    }
  }
  return p;
}

}  // namespace kestrin
