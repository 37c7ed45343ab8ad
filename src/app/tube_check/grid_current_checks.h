// SPDX-License-Identifier: MIT
// The grid currents' own rules: never below zero nor above the plate
// current, a whole line in mA, the two lines swapped, the higher plate
// voltage drawing less, rising with the grid voltage, and each point against
// the current-division law (Ig = c Ib ((Eg - E0) / Eb)^b) fitted to the
// others of its line. Thresholds: physics_limits.h.
#pragma once

#include "app/tube_check/physics_warnings.h"

namespace kestrin {

void check_grid_currents(PhysicsWarnings& w);

}  // namespace kestrin
