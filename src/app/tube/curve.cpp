// SPDX-License-Identifier: MIT
// The curve computation (the search's copies of its steps: see curve.h). All
// is extended precision; a value stored into a single field is rounded there:
// later steps read the stored single, not the extended intermediate. The
// order of the steps is that of the faults: the first fault decides.
#include "app/tube/curve.h"

#include "console/numbers/extended.h"
#include "console/numbers/powers_of_ten.h"

namespace kestrin {
namespace {

// x * 10^4, floored, / 10^4, stored as a double; the steps in backend E.
// (Each fault reports the line of its step, so the lines of the steps stay
// where they are.)
template <class E>
double scale_and_floor_in(E value) {
  const E ten_thousand = power_of_ten<E>(0, 4, false);
  return store_double(floor(value * ten_thousand) / ten_thousand);
}

template <class E>
struct Curve {
  static E x(float value) { return E::from(value); }
  static double scale_and_floor(float value) { return scale_and_floor_in(x(value)); }
  static double scale_and_floor_difference(float minuend, float subtrahend) {
    return scale_and_floor_in(x(minuend) - x(subtrahend));
  }
  static void compute(TubeRecord& r);
};
template <class E>
void Curve<E>::compute(TubeRecord& r) {
  for (int i = 0; i < kPoints; ++i) {
    if (i < kSegments) {
      E d = x(r.plate_current[i + 1]) - x(r.plate_current[i]);
      r.slope_low[i] =
          store_single(checked_divide(x(r.grid_voltage_low[i + 1]) - x(r.grid_voltage_low[i]), d));
      r.intercept_low[i] =
          store_single(x(r.grid_voltage_low[i]) - x(r.plate_current[i]) * x(r.slope_low[i]));
      r.slope_high[i] = store_single(
          checked_divide(x(r.grid_voltage_high[i + 1]) - x(r.grid_voltage_high[i]), d));
      r.intercept_high[i] =
          store_single(x(r.grid_voltage_high[i]) - x(r.plate_current[i]) * x(r.slope_high[i]));
      CurveRow& row = r.curve_table[i];
      row.slope_low = scale_and_floor(r.slope_low[i]);
      row.slope_delta = scale_and_floor_difference(r.slope_high[i], r.slope_low[i]);
      row.intercept_low = scale_and_floor(r.intercept_low[i]);
      row.intercept_delta = scale_and_floor_difference(r.intercept_high[i], r.intercept_low[i]);
    }
    // The product first, then the division by the plate voltage, then the difference.
    r.adjusted_grid_current_low[i] = store_single(
        x(r.grid_current_low[i]) -
        checked_divide(x(r.grid_voltage_low[i]) * x(r.plate_current[i]), x(r.plate_voltage_low)));
    r.adjusted_grid_current_high[i] = store_single(
        x(r.grid_current_high[i]) -
        checked_divide(x(r.grid_voltage_high[i]) * x(r.plate_current[i]), x(r.plate_voltage_high)));
  }
  for (int i = 0; i < kSegments; ++i) {
    CurveRow& row = r.curve_table[i];
    row.adjusted_low = scale_and_floor(r.adjusted_grid_current_low[i]);
    row.adjusted_low_delta = scale_and_floor_difference(r.adjusted_grid_current_low[i + 1],
                                                        r.adjusted_grid_current_low[i]);
    row.adjusted_high = scale_and_floor(r.adjusted_grid_current_high[i]);
    row.adjusted_high_delta = scale_and_floor_difference(r.adjusted_grid_current_high[i + 1],
                                                         r.adjusted_grid_current_high[i]);
  }
}

}  // namespace

double scale_and_floor(float value) {
  return Curve<Extended>::scale_and_floor(value);
}

double scale_and_floor_difference(float minuend, float subtrahend) {
  return Curve<Extended>::scale_and_floor_difference(minuend, subtrahend);
}

template <class E>
void compute_curve_in(TubeRecord& record) {
  Curve<E>::compute(record);
}

template void compute_curve_in<SoftExtended>(TubeRecord&);
#if KESTRIN_EXTENDED_IS_X87
template void compute_curve_in<X87Extended>(TubeRecord&);
#endif

void compute_curve(TubeRecord& record) {
  compute_curve_in<Extended>(record);
}

}  // namespace kestrin
