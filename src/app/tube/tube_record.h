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
  std::string file_name;  // tube_name + ".TUB"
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

// The prompts of the fifteen questions, in the order asked.
constexpr int kQuestionCount = 15;
constexpr std::string_view kQuestionPrompts[kQuestionCount] = {
    "Enter Abbreviated Tube Name for DOS ASCII Data File",
    "Enter Type of Cooling",
    "Max DC Plate Voltage",
    "DC Plate Voltage LO for EGG Curve",
    "DC Plate Voltage HI for EGG Curve",
    "Enter Amplification Factor",
    "Enter Cath-Grid Capacitance in pF",
    "Enter Plate-Grid Capacitance in pF",
    "Enter Max Plate Dissipation",
    "Enter Max Grid Dissipation",
    "Enter the 8 IB (Amps) Data Points Lowest to Highest",
    "Enter the 8 corresponding Grid Voltage @ EBLow",
    "Enter the 8 corresponding Grid Voltage @ EBHi",
    "Enter the 8 corresponding Grid Current @ EBLow",
    "Enter the 8 corresponding Grid Current @ EBHi",
};

// The one record of the run, zero-filled at start.
extern TubeRecord tube_record;

}  // namespace kestrin
