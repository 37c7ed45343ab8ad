// SPDX-License-Identifier: MIT
// Koren's law fitted to a triode's measured points by robust least squares.
//
// A point is a plate current drawn at a grid and plate voltage. Curves read
// off a chart give the plate current as chosen and the grid voltage as read,
// so the residual is in grid volts: the point's grid voltage less the law's
// at its plate current and plate voltage (koren_grid_voltage), weighed by
// the point's weight, 1 / sigma^2 with sigma what its grid voltage may be
// off (the reading step). The fit minimises the sum of weighed squares, the
// large ones damped (Huber weights at twice a robust scale of the normalised
// residuals, that scale at least 1), so one stray point barely moves it.
//
// Two plate voltages pin mu, Ex and Kg1 well but Kp and Kvb only weakly:
// they are held in a box (KorenBounds) so that the fit cannot run off along
// them. Parameters are searched in logarithms, from the three-halves-power
// law that fits the same points and a few values of Kp.
#pragma once

#include <span>
#include <vector>

#include "app/tube_model/koren_law.h"

namespace kestrin::tube_model {

struct TriodePoint {
  double grid_voltage;   // V
  double plate_voltage;  // V, > 0
  double plate_current;  // A, > 0
  double weight;         // 1 / V^2; 0 leaves the point out
};

struct KorenBounds {
  KorenParameters low{0.5, 1.0, 1e-3, 1, 1};
  KorenParameters high{1000, 2.5, 1e9, 1000, 20000};
};

struct KorenFit {
  bool valid;  // false: fewer than 6 points weighed, or no finite fit
  KorenParameters law;
  // Per point, in the order given: its grid voltage less the law's (V),
  // points left out included.
  std::vector<double> residuals;
  // sqrt(sum of weight * residual^2 / points weighed): 1 is a fit to within
  // each point's sigma on average.
  double normalized_error;
  int points_used;
};

KorenFit fit_koren(std::span<const TriodePoint> points, const KorenBounds& bounds = {});

// The fit again from `start` (a fit of the same points), with the weights
// as now given: cheap, for leaving points out one by one.
KorenFit refit_koren(std::span<const TriodePoint> points, const KorenFit& start,
                     const KorenBounds& bounds = {});

// A fit without the points for which `left_out` is true, from `start`.
KorenFit fit_koren_without(std::span<const TriodePoint> points, std::span<const bool> left_out,
                           const KorenFit& start, const KorenBounds& bounds = {});

}  // namespace kestrin::tube_model
