// SPDX-License-Identifier: MIT
#include "app/tube_check/physics_warnings.h"

#include <algorithm>
#include <cmath>

namespace kestrin {

int line_of_point(int j) {
  // A point beyond the last segment has no line of its own and takes the last segment's.
  return kFirstSegmentLine + std::min(j, kSegments - 1);
}

// typed is built from read_back, so the struct must go on declaring read_back first. tube is a
// reference: the file must outlive this object.
PhysicsWarnings::PhysicsWarnings(const TubeFile& t)
    : tube(t), read_back(points_of(t)), typed(typed_points(read_back)) {
  for (int c = 0; c < 2; ++c) at[c] = "at " + single_text(read_back.plate_voltage[c]) + " V";
}

void PhysicsWarnings::warn(int point, PointValue value, int plate, FilePlace place,
                           std::string text) {
  FileWarning w;
  w.place = place;
  w.text = std::move(text);
  w.point = point;
  w.value = value;
  w.plate = plate;
  out.push_back(std::move(w));
}

void PhysicsWarnings::warn_grid_voltage(int c, int j, std::string text) {
  // Marked so that later checks pass over this value and one slip is not warned about twice. j
  // counts from 0, the warning's point from 1.
  eg_named[c][j] = true;
  warn(j + 1, PointValue::grid_voltage, c, {line_of_point(j), kGridVoltageField[c]},
       std::move(text));
}

void PhysicsWarnings::warn_grid_current(int c, int j, std::string text) {
  ig_named[c][j] = true;
  warn(j + 1, PointValue::grid_current, c, {line_of_point(j), kGridCurrentField[c]},
       std::move(text));
}

std::string PhysicsWarnings::grid_voltage_text(int c, int j) const {
  return plain_number(typed.grid_voltage[c][j], 4) + " V";
}
std::string PhysicsWarnings::grid_current_text(int c, int j) const {
  return plain_number(typed.grid_current[c][j], 4) + " A";
}

}  // namespace kestrin
