// SPDX-License-Identifier: MIT
// The high plate voltage's fields are changes from the low one's: over the
// reals they constrain only Eg_hi[j] - Eg_lo[j], a chain of its own with the
// change fields as its bins, the same at every choice of the low voltages.
// Walked back from the last point, with each single's rounding (half a unit
// in its last place) and the plate currents' spread as slack, it bounds the
// changes from which the later segments can still be met: a necessary
// condition, which lets a low choice be refused long before the segment
// whose high side it would leave unmet.
#pragma once

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "app/answer_search/tube_table.h"

namespace kestrin {

struct ChangeGuide {
  Interval at[kPoints];  // Eg_hi[j] - Eg_lo[j]
};

namespace change_guide_detail {

// {E : some s in S has E - b s in C and E + d s in G}.
inline Interval project(Interval s_bin, Interval c, Interval g, double b, double d) {
  double trial[6] = {s_bin.lo, s_bin.hi};
  int n = 2;
  if (b + d != 0)
    for (double ci : {c.lo, c.hi})
      for (double gi : {g.lo, g.hi}) {
        const double s = (gi - ci) / (b + d);
        if (s >= s_bin.lo && s <= s_bin.hi) trial[n++] = s;
      }
  Interval out{std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
  for (int k = 0; k < n; ++k) {
    const double s = trial[k];
    const double lower = std::max(c.lo + b * s, g.lo - d * s);
    const double upper = std::min(c.hi + b * s, g.hi - d * s);
    const double tolerance = 1e-15 * (1 + std::fabs(lower) + std::fabs(upper));
    if (lower <= upper + tolerance) {
      out.lo = std::min(out.lo, lower);
      out.hi = std::max(out.hi, upper);
    }
  }
  return out;
}

}  // namespace change_guide_detail

inline ChangeGuide change_guide(const Table& table, const bool (&dropped)[kSegments]) {
  using namespace change_guide_detail;
  constexpr double kHalfUnit = 0x1p-24;
  const auto size = [](Interval v) { return std::fabs(v.lo) + std::fabs(v.hi); };
  double b[kPoints], spread[kPoints];
  for (int j = 0; j < kPoints; ++j) {
    const std::vector<float>& c = table.plate_current[j];
    const auto [lo, hi] = std::minmax_element(c.begin(), c.end());
    b[j] = static_cast<double>(c.front());
    spread[j] = static_cast<double>(*hi) - static_cast<double>(*lo);
  }
  ChangeGuide g;
  for (int k = kSegments - 1; k >= 0; --k) {
    if (dropped[k]) continue;
    const auto& f = table.field[k];
    const Interval slope_low = bin_of(f[kSlopeLow]), intercept_low = bin_of(f[kInterceptLow]);
    const Interval s = bin_of(f[kSlopeDelta]), c_bin = bin_of(f[kInterceptDelta]);
    // Both sides' singles round: the low one's and the high one's.
    const double slope_size = size(slope_low) + std::fabs(slope_low.lo + s.lo) * 2 + kFloorStep;
    const double intercept_size =
        size(intercept_low) + std::fabs(intercept_low.lo + c_bin.lo) * 2 + kFloorStep;
    const double d = b[k + 1] - b[k];
    const double slopes = std::max(std::fabs(s.lo), std::fabs(s.hi)) +
                          std::max(std::fabs(slope_low.lo), std::fabs(slope_low.hi));
    const Interval c = widened(c_bin, kHalfUnit * intercept_size + spread[k] * slopes);
    const Interval& next = g.at[k + 1];
    Interval out;
    if (!next.bounded()) {
      out = {c.lo + std::min(b[k] * s.lo, b[k] * s.hi), c.hi + std::max(b[k] * s.lo, b[k] * s.hi)};
    } else {
      const double slack =
          std::fabs(d) * kHalfUnit * slope_size + (spread[k] + spread[k + 1]) * slopes;
      out = project(s, c, widened(next, slack), b[k], d);
    }
    const double margin = 1e-12 * (1 + std::fabs(c.lo) + std::fabs(b[k] * s.lo));
    if (!out.empty()) g.at[k] = widened(out, margin);
  }
  return g;
}

}  // namespace kestrin
