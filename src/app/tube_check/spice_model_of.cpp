// SPDX-License-Identifier: MIT
#include "app/tube_check/spice_model_of.h"

namespace kestrin {

// Copies a fitted model's plate and grid constants and its error figures, with the tube's name and
// its two capacitances, into one SpiceModel; nothing is computed or tested here, so the caller
// must have made sure that the fit is valid.
SpiceModel spice_model_of(const FittedModel& fitted, const TubeFile& tube,
                          const std::string& source) {
  // The braces give a member not set below its default instead of an indeterminate value.
  SpiceModel m{};
  m.tube_name = tube.tube_name;
  m.source = source;
  m.mu = fitted.plate.mu, m.ex = fitted.plate.ex, m.kg1 = fitted.plate.kg1;
  m.kp = fitted.plate.kp, m.kvb = fitted.plate.kvb;
  m.grid_current = fitted.grid_law;
  m.grid_scale = fitted.grid.share, m.grid_power = fitted.grid.exponent;
  m.grid_onset = fitted.grid.onset;
  m.cathode_grid_capacitance = tube.cathode_grid_capacitance;
  m.plate_grid_capacitance = tube.plate_grid_capacitance;
  m.points_fitted = fitted.points_fitted;
  m.mean_error = fitted.mean_error, m.worst_error = fitted.worst_error;
  m.largest_current = fitted.largest_current;
  m.grid_points_fitted = fitted.grid_points;
  m.grid_mean_error = fitted.grid_mean_error, m.grid_worst_error = fitted.grid_worst_error;
  return m;
}

}  // namespace kestrin
