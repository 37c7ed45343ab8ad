// SPDX-License-Identifier: MIT
// How finely a value was read off its chart, told from the values typed:
// a line of grid voltages all on whole volts was read to a volt, one with
// halves among them to half a volt, one with tenths to a tenth.
#pragma once

#include "app/tube/tube_file_reader.h"

namespace kestrin {

// The coarsest of 1, 0.5, 0.1, 0.05, ... 0.0001 that every value lies on.
double reading_step(const double (&values)[kPoints]);

// The step each value of a line was read to: its last decimal, but no finer
// than the line's reading_step (-42.5 on a line read to half a volt) and no
// coarser than the step half the line lies on (-1.0 on a line read to a
// tenth is typed, and comes back, as -1). A whole volt on a line of halves
// and whole volts counts as read to a volt: the reading may have been.
void reading_steps(const double (&values)[kPoints], double (&steps)[kPoints]);

// The unit of a value's last decimal as typed (at most four decimals): 1 for
// 45, 0.1 for -4.5, 0.0001 for .0027.
double last_decimal(double value);

}  // namespace kestrin
