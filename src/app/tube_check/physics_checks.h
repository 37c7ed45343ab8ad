// SPDX-License-Identifier: MIT
// Warnings from the physics of a triode, named by point: the law
// Ib = K * (Eg + Eb/mu)^x fitted to the sixteen points, the grid voltages'
// order, mu implied against mu typed, the grid currents' own rules, and the
// plain limits the old checks leave out. Thresholds: physics_limits.h.
#pragma once

#include <vector>

#include "app/tube/tube_file_reader.h"

namespace kestrin {

// Warnings only; in the order of their points, those about a whole line
// first. Empty for a tube whose points follow a triode's law within the
// rounding of values read off a chart.
std::vector<FileWarning> check_physics(const TubeFile& tube);

}  // namespace kestrin
