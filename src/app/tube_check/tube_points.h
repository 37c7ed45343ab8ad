// SPDX-License-Identifier: MIT
// The eight curve points as they were typed, taken back out of the segment
// table: each point is the start of its segment (the last one the end of the
// last segment), and the grid current is the adjusted one with Eg * Ib / Eb
// added back. The table's values are floored to four decimals, so what comes
// back is a little below what was typed; `grid_current_slack` says how much.
#pragma once

#include "app/tube/tube_file_reader.h"

namespace kestrin {

enum PlateVoltage { kLowPlate = 0, kHighPlate = 1 };

struct TubePoints {
  double plate_voltage[2];
  double plate_current[kPoints];
  double grid_voltage[2][kPoints];
  double grid_current[2][kPoints];
};

TubePoints points_of(const TubeFile& tube);

// How far below the typed grid current point j's can come back: one floored
// table value (1E-4 A) for the first seven, two for the last (start plus
// change).
double grid_current_slack(int point);

// All that a grid current read back may be off by either way: its floors,
// and its grid voltage's slack carried through Eg * Ib / Eb.
double grid_current_read_back_slack(const TubePoints& points, int plate, int point);

// The same for a grid voltage: the slope and the value at 0 A each floored
// (twice over at the high plate voltage, start plus change).
double grid_voltage_slack(const TubePoints& points, int plate, int point);

// The value with the fewest decimals (at most four) within `slack` of
// `low`: what was typed, as far as the file tells.
double typed_value(double low, double slack);

// The points with every grid voltage and grid current as it was typed, as
// far as the file tells (typed_value with its slack).
TubePoints typed_points(const TubePoints& read_back);

// v rounded to nearest at `decimals` places; values beyond 1E11 are kept,
// as their doubles hold no such places anyway.
double rounded_to(double v, int decimals);

}  // namespace kestrin
