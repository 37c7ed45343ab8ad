// SPDX-License-Identifier: MIT
// The grid current of a triode driven positive, by current division: above
// its onset E0 the grid takes a share of the cathode's electrons that grows
// as a power of its voltage against the plate's,
//
//   Ig = c * Ib * ((Eg - E0) / Eb)^b   for Eg > E0,   0 below,
//
// fitted in logarithms, ln(Ig / Ib) = ln c + b * ln((Eg - E0) / Eb): linear
// in ln c and b for a given onset, the onset searched within its bounds.
// A point's weight is 1 / sigma^2 of ln Ig (a relative error: 0.05 for a
// current read to two digits). Points with no grid current, or at or below
// the onset, tell the fit nothing and are left out of it.
#pragma once

#include <span>
#include <vector>

namespace kestrin::tube_model {

struct GridCurrentLaw {
  double share;     // c
  double exponent;  // b
  double onset;     // E0, V
};

double grid_current(const GridCurrentLaw& law, double grid_voltage, double plate_voltage,
                    double plate_current);

struct GridCurrentPoint {
  double grid_voltage;   // V
  double plate_voltage;  // V, > 0
  double plate_current;  // A, > 0
  double grid_current;   // A; at or below 0: none drawn
  double weight;         // 1 / sigma^2 of ln Ig; 0 leaves the point out
};

struct GridCurrentOnsetBounds {
  double low = 0, high = 0;  // V; equal: the onset held there
};

struct GridCurrentFit {
  bool valid;  // false: fewer than 3 points fitted
  GridCurrentLaw law;
  // Per point, in the order given: ln(Ig / law's Ig), 0 for points not fitted.
  std::vector<double> log_residuals;
  double normalized_error;  // sqrt(sum weight * residual^2 / points fitted)
  int points_used;
};

GridCurrentFit fit_grid_current_law(std::span<const GridCurrentPoint> points,
                                    GridCurrentOnsetBounds onset = {});

}  // namespace kestrin::tube_model
