// SPDX-License-Identifier: MIT
// The tube record: every value entered for one tube, the derived values and
// the curve table.
#pragma once

#include <string>
#include <string_view>

namespace kestrin {

constexpr int kPoints = 8;
constexpr int kSegments = kPoints - 1;

// One segment of the curve table: eight values, each cut to four decimals.
struct CurveRow {
  double slope_low;
  double slope_delta;
  double intercept_low;
  double intercept_delta;
  double adjusted_low;
  double adjusted_low_delta;
  double adjusted_high;
  double adjusted_high_delta;
};

struct TubeRecord {
  // Entered, in the order asked.
  std::string tube_name;
  std::string file_name;  // tube_name + kTubeFileExtension
  std::string cooling;
  float max_plate_voltage;
  float plate_voltage_low;
  float plate_voltage_high;
  float amplification_factor;
  float cathode_grid_capacitance;
  float plate_grid_capacitance;
  float max_plate_dissipation;
  float max_grid_dissipation;
  float plate_current[kPoints];
  float grid_voltage_low[kPoints];
  float grid_voltage_high[kPoints];
  float grid_current_low[kPoints];
  float grid_current_high[kPoints];
  // Derived by the curve computation.
  float slope_low[kSegments];
  float intercept_low[kSegments];
  float slope_high[kSegments];
  float intercept_high[kSegments];
  float adjusted_grid_current_low[kPoints];
  float adjusted_grid_current_high[kPoints];
  CurveRow curve_table[kSegments];
};

// A tube's file: its name and this extension.
constexpr std::string_view kTubeFileExtension = ".TUB";

// The one record of the run, zero-filled at start.
extern TubeRecord tube_record;

}  // namespace kestrin
