// SPDX-License-Identifier: MIT
// Intervals over the reals, the bounds the searches reason with before they
// try singles, and the singles just inside a real bound.
#pragma once

#include <cmath>
#include <limits>

namespace kestrin {

struct Interval {
  double lo = -std::numeric_limits<double>::infinity();
  double hi = std::numeric_limits<double>::infinity();
  bool bounded() const { return std::isfinite(lo) && std::isfinite(hi); }
  bool empty() const { return lo > hi; }
};

constexpr Interval kEverything{};

inline Interval widened(Interval v, double margin) {
  return {v.lo - margin, v.hi + margin};
}

// The greatest single not above v, and the least not below it (the largest
// finite ones beyond the singles' range).
inline float to_float_below(double v) {
  constexpr auto most = static_cast<double>(std::numeric_limits<float>::max());
  if (v >= most) return std::numeric_limits<float>::max();
  if (v <= -most) return -std::numeric_limits<float>::max();
  float f = static_cast<float>(v);
  if (static_cast<double>(f) > v) f = std::nextafter(f, -INFINITY);
  return f;
}

inline float to_float_above(double v) {
  constexpr auto most = static_cast<double>(std::numeric_limits<float>::max());
  if (v >= most) return std::numeric_limits<float>::max();
  if (v <= -most) return -std::numeric_limits<float>::max();
  float f = static_cast<float>(v);
  if (static_cast<double>(f) < v) f = std::nextafter(f, INFINITY);
  return f;
}

}  // namespace kestrin
