// SPDX-License-Identifier: MIT
// A tube as a person types it on the screens, every value as its text, and
// what --check warns about in the file the program writes for it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/tube/curve.h"
#include "app/tube/tube_file_reader.h"
#include "app/tube_check/physics_checks.h"
#include "app/tube_check/tube_checks.h"
#include "console/errors/run_error.h"
#include "console/numbers/number_input.h"
#include "support/canonical_tube_file.h"

namespace kestrin::testing {

// A tube as typed: every value as its text.
struct Typed {
  std::string low, high, most, mu;
  std::string cathode_grid = "7.5", plate_grid = "6.5";
  std::string plate_dissipation = "500", grid_dissipation = "20";
  std::string plate_current[kPoints];
  std::string grid_voltage[2][kPoints];
  std::string grid_current[2][kPoints];
};

inline float typed_value(const std::string& text) {
  return take_number_item(text, 0, FieldType::single).value;
}

// The file the program writes for the tube, or nothing when its curve
// computation stops on it.
inline std::optional<std::string> typed_tube_file(const Typed& typed) {
  TubeRecord r{};
  // Built, then moved in: GCC 12 for s390x misreads an assignment from a
  // literal here as an overlapping copy (-Wrestrict).
  r.tube_name = std::string(1, 'T');
  r.cooling = std::string("AIR");
  r.plate_voltage_low = typed_value(typed.low);
  r.plate_voltage_high = typed_value(typed.high);
  r.max_plate_voltage = typed_value(typed.most);
  r.amplification_factor = typed_value(typed.mu);
  r.cathode_grid_capacitance = typed_value(typed.cathode_grid);
  r.plate_grid_capacitance = typed_value(typed.plate_grid);
  r.max_plate_dissipation = typed_value(typed.plate_dissipation);
  r.max_grid_dissipation = typed_value(typed.grid_dissipation);
  for (int j = 0; j < kPoints; ++j) {
    r.plate_current[j] = typed_value(typed.plate_current[j]);
    r.grid_voltage_low[j] = typed_value(typed.grid_voltage[0][j]);
    r.grid_voltage_high[j] = typed_value(typed.grid_voltage[1][j]);
    r.grid_current_low[j] = typed_value(typed.grid_current[0][j]);
    r.grid_current_high[j] = typed_value(typed.grid_current[1][j]);
  }
  try {
    compute_curve(r);
  } catch (const RunError&) {
    return std::nullopt;
  }
  TubeFile file{};
  file.plate_voltage_low = r.plate_voltage_low;
  file.plate_voltage_high = r.plate_voltage_high;
  file.amplification_factor = r.amplification_factor;
  file.cathode_grid_capacitance = r.cathode_grid_capacitance;
  file.plate_grid_capacitance = r.plate_grid_capacitance;
  for (int i = 0; i < kSegments; ++i)
    file.segments[i] = {r.plate_current[i], r.plate_current[i + 1], r.curve_table[i]};
  file.max_plate_dissipation = r.max_plate_dissipation;
  file.max_grid_dissipation = r.max_grid_dissipation;
  file.max_plate_voltage = r.max_plate_voltage;
  file.tube_name = r.tube_name;
  file.cooling = r.cooling;
  return canonical_tube_file(file);
}

// What --check warns about in the file the program writes for the tube;
// empty `stopped` unless the program's computation stops on it.
inline std::vector<FileWarning> check_typed(const Typed& typed, std::string* stopped = nullptr) {
  std::optional<std::string> bytes = typed_tube_file(typed);
  if (!bytes) {
    if (stopped != nullptr) *stopped = "stopped";
    return {};
  }
  TubeFileReading reading = read_tube_file(*bytes);
  std::vector<FileWarning> warnings = reading.warnings;
  for (auto* more : {&check_tube, &check_physics})
    for (FileWarning& w : more(reading.tube)) warnings.push_back(std::move(w));
  return warnings;
}

}  // namespace kestrin::testing
