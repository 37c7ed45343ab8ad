// SPDX-License-Identifier: MIT
// The steps of the curve computation one at a time, with the program's own
// operations in backend E: what every candidate of the search is tried with.
// They are those of app/tube/curve.cpp (see curve.h) without its fault checks (a candidate
// that faults is only not a match): a step changed there is changed here.
#pragma once

#include "console/numbers/extended.h"
#include "console/numbers/powers_of_ten.h"

namespace kestrin {

template <class E>
struct CurveSteps {
  static E x(float f) { return E::from(f); }
  // The table's scale-and-floor.
  static double floor4(E value) {
    const E ten_thousand = power_of_ten<E>(0, 4, false);
    return round_to_double(floor(value * ten_thousand) / ten_thousand);
  }
  static float slope(float e0, float e1, float b0, float b1) {
    return round_to_single((x(e1) - x(e0)) / (x(b1) - x(b0)));
  }
  static float intercept(float e0, float b0, float s) {
    return round_to_single(x(e0) - x(b0) * x(s));
  }
};

}  // namespace kestrin
