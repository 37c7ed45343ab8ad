// SPDX-License-Identifier: MIT
// A line typed one point early: its first value dropped, every other value
// typed at the point before its own, the last typed twice. Told by its last
// two values being equal and by Koren's law following the points once each
// value is put back at its own point (the first point of that line left out).
#pragma once

#include "app/tube_check/tube_points.h"

namespace kestrin {

enum class ShiftedLine { none, plate_current, grid_voltage_low, grid_voltage_high };

// Which line, if any, lies on the law a point later; `step` the reading step
// of each grid voltage.
ShiftedLine find_shifted_line(const TubePoints& typed, const double (&step)[2][kPoints]);

}  // namespace kestrin
