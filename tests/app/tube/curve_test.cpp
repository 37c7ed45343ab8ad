// SPDX-License-Identifier: MIT
#include "app/tube/curve.h"

#include <gtest/gtest.h>

#include "console/errors/run_error.h"
#include "support/tube_example.h"

namespace kestrin {
namespace {

TubeRecord worked_example() {
  return testing::example_record();
}

TEST(Curve, WorkedExampleEveryCell) {
  // Columns follow the order of got below. Starts and differences are floored separately, so a
  // row's start plus its difference may miss the next start by 0.0001: 0.0625 + 0.0306 is 0.0931,
  // but 0.1522 + 0.0283 is 0.1805 against 0.1806.
  const double expected[kSegments][8] = {
      {40, -4, -5, -3.5, 0.0625, 0.0306, 0.0314, 0.0154},
      {44, -6, -6, -3, 0.0931, 0.0299, 0.0468, 0.015},
      {44, -6, -6, -3, 0.123, 0.0292, 0.0618, 0.0302},
      {48, -8, -8, -2, 0.1522, 0.0283, 0.092, 0.0297},
      {52, -10, -10.5, -0.75, 0.1806, 0.0586, 0.1218, 0.0293},
      {52, -10, -10.5, -0.75, 0.2393, 0.0578, 0.1511, 0.0288},
      {56, -12, -14, 1, 0.2971, 0.0568, 0.18, 0.0596},
  };
  TubeRecord r = worked_example();
  compute_curve(r);
  for (int i = 0; i < kSegments; ++i) {
    const CurveRow& row = r.curve_table[i];
    const double got[8] = {row.slope_low,       row.slope_delta,        row.intercept_low,
                           row.intercept_delta, row.adjusted_low,       row.adjusted_low_delta,
                           row.adjusted_high,   row.adjusted_high_delta};
    for (int f = 0; f < 8; ++f)
      EXPECT_EQ(got[f], expected[i][f]) << "segment " << i << " field " << f + 1;
  }
  // The stored single of point 1 at Eb low: 0.09375 - 5 * 0.25 / 2000.
  EXPECT_EQ(r.adjusted_grid_current_low[1], 0.093125f);
}

TEST(Curve, ScaleAndFloorRoundsTowardMinusInfinity) {
  // The negative row tells flooring from cutting off, which would give -0.1234. 0.7f is slightly
  // below 0.7 as a single, so it drops to 0.6999, while 0.0625f is exact in binary and stays.
  struct Row {
    float in;
    double out;
  } rows[] = {
      {0.12345f, 0.1234}, {-0.12345f, -0.1235}, {0.7f, 0.6999}, {40, 40},
      {-3.5f, -3.5},      {0.0625f, 0.0625},    {0, 0},
  };
  for (const Row& row : rows) EXPECT_EQ(scale_and_floor(row.in), row.out) << row.in;
}

TEST(Curve, FallingPointsGiveNegativeDifferences) {
  TubeRecord r = worked_example();
  // The first segment rises 5 V over 0.125 A, a slope of 40. Swapped, the same 5 V is a fall.
  std::swap(r.grid_voltage_low[0], r.grid_voltage_low[1]);
  compute_curve(r);
  EXPECT_EQ(r.curve_table[0].slope_low, -40);
}

// The record is taken by value, so the caller's copy survives a computation that stops halfway.
ErrorNumber fault_of(TubeRecord r) {
  try {
    compute_curve(r);
  } catch (const RunError& e) {
    return e.code;
  }
  return kNoError;
}

// A non-zero number over 0 is a division by zero, but 0/0 counts as overflow. Hence
// plate_voltage_low = 0 overflows: the low grid voltage at point 0 is 0 V, so its product with the
// plate current is 0 as well.
TEST(Curve, FaultsStopAtTheFirstFaultingOperation) {
  struct Case {
    const char* what;
    void (*change)(TubeRecord&);
    ErrorNumber error;
  } cases[] = {
      {"equal currents, different grid voltages",
       [](TubeRecord& r) { r.plate_current[3] = r.plate_current[2]; }, kDivisionByZero},
      {"equal currents, equal low grid voltages (0/0)",
       [](TubeRecord& r) {
         r.plate_current[3] = r.plate_current[2];
         r.grid_voltage_low[3] = r.grid_voltage_low[2];
       },
       kOverflow},
      {"plate voltage 0 with a zero product at point 0",
       [](TubeRecord& r) { r.plate_voltage_low = 0; }, kOverflow},
      {"plate voltage 0 with a non-zero product at point 0",
       [](TubeRecord& r) {
         r.plate_voltage_high = 0;
         r.grid_voltage_low[0] = 1;
       },
       kDivisionByZero},
      {"a slope beyond the single range",
       [](TubeRecord& r) {
         // The step of about 1e-7 A is still several single-precision steps above 0.125, so the
         // divisor is not 0. The quotient, near 3e45, is what leaves the single range of about
         // 3.4e38.
         r.plate_current[1] = r.plate_current[0] + 1e-7f;
         r.grid_voltage_low[1] = 3e38f;
       },
       kOverflow},
      {"a tiny result is no fault", [](TubeRecord& r) { r.grid_current_low[0] = 1e-44f; },
       kNoError},
  };
  for (const Case& c : cases) {
    TubeRecord r = worked_example();
    c.change(r);
    EXPECT_EQ(fault_of(r), c.error) << c.what;
  }
}

TEST(Curve, FaultNamesTheFaultingLineOfTheComputation) {
  TubeRecord r = worked_example();
  r.plate_current[1] = r.plate_current[0];
  try {
    compute_curve(r);
    // Without this, a computation that raises nothing would pass.
    FAIL();
  } catch (const RunError& e) {
    EXPECT_NE(std::string(e.site.file_name()).find("curve.cpp"), std::string::npos);
  }
}

}  // namespace
}  // namespace kestrin
