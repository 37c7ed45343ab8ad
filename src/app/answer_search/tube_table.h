// SPDX-License-Identifier: MIT
// The numbers of a tube data file's segment lines as the search reads them:
// each plate current as the singles its text allows, each table value as
// the doubles that print as its text.
#pragma once

#include <vector>

#include "app/answer_search/real_interval.h"
#include "app/tube/tube_record.h"

namespace kestrin {

constexpr double kFloorStep = 1e-4;

// The doubles whose number text is a field's text.
struct DoubleTarget {
  double lo, hi;
};

inline int compare(double value, DoubleTarget t) {
  return value < t.lo ? -1 : value > t.hi ? 1 : 0;
}

// The reals a floored field's value stands for: [value, value + step].
inline Interval bin_of(DoubleTarget t) {
  return {t.lo, t.hi + kFloorStep};
}

// The eight table values of a segment line, in file order.
enum RowField {
  kSlopeLow,
  kSlopeDelta,
  kInterceptLow,
  kInterceptDelta,
  kAdjLow,
  kAdjLowDelta,
  kAdjHigh,
  kAdjHighDelta
};

struct Table {
  std::vector<float> plate_current[kPoints];  // the shortest text's single first
  DoubleTarget field[kSegments][8];
};

}  // namespace kestrin
