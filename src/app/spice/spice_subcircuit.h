// SPDX-License-Identifier: MIT
// A tube's fitted model as a subcircuit for circuit simulators: pins plate,
// grid, cathode; the plate current a behavioural source of Koren's law, the
// grid current one of the current-division law, and the two capacitances.
// Every power and exp is guarded so that the sources stay finite for any
// node voltages, and only functions that mean the same in the common
// simulators are used (no power of a negative base, no ^, which some read
// as exclusive or).
#pragma once

#include <string>

namespace kestrin {

// What the subcircuit is made from: plain numbers, so that any fit can fill it.
struct SpiceModel {
  std::string tube_name;  // bytes as in the file (code page 437)
  std::string source;     // the file it was fitted to, as shown to the user
  // Koren's law: E1 = Eb/Kp*ln(1+exp(Kp*(1/mu+Eg/sqrt(Kvb+Eb^2)))),
  // Ib = 2*E1^Ex/Kg1 for E1 > 0, else 0.
  double mu, ex, kg1, kp, kvb;
  // The grid current: Ig = scale*Ib*((Eg-onset)/Eb)^power above the onset,
  // 0 at and below it; no law when the file has no grid current.
  bool grid_current;
  double grid_scale, grid_power, grid_onset;
  // In pF, from the file; a value that is not above 0 is left out.
  float cathode_grid_capacitance, plate_grid_capacitance;
  // The fit's errors over the points it was fitted to, in A, and the largest
  // plate current they are judged against.
  int points_fitted;
  double mean_error, worst_error, largest_current;
  int grid_points_fitted;  // with grid current typed; without a law, too few
  double grid_mean_error, grid_worst_error;
};

// The subcircuit's name: the tube name's ASCII letters and digits, any
// other character as "_"; "TUBE" for a tube without a name.
std::string spice_subcircuit_name(const std::string& tube_name);

// The whole text: a comment block (source, fit errors, parameters), then
// .SUBCKT ... .ENDS, LF line ends.
std::string spice_subcircuit(const SpiceModel& model);

}  // namespace kestrin
