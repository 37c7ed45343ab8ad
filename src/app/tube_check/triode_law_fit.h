// SPDX-License-Identifier: MIT
// The tube's own law fitted to its points by least squares, as tube modellers
// fit traced plate curves: Ib = K * (Eg + Eb / mu)^x, here solved for the grid
// voltage, Eg = A * Ib^p - Eb / mu with p = 1 / x and A = K^-p. For a fixed p
// that is linear in A and 1 / mu, so the fit is a search over p with a 2 by 2
// least-squares solution at each step: no start values, no divergence.
#pragma once

#include <cmath>

#include "app/tube_check/tube_points.h"

namespace kestrin {

struct TriodeLawFit {
  bool valid;         // too few usable points, or a singular system: nothing fitted
  double scale;       // A
  double power;       // p = 1 / x
  double inverse_mu;  // 1 / mu; negative when the high plate voltage's grid voltages lie above
  double rms_error;   // V, over the points fitted
  double normalized_error;  // the same in units of each point's tolerance
};

// No 1 / mu given: mu is fitted.
inline const double kFreeMu = std::nan("");

// Fits the points whose `use` is set (their plate currents above 0), with mu
// free or held at the given 1 / mu. Each point is weighed by 1 / tolerance^2,
// the tolerance of its grid voltage the caller gives, so that a large grid
// voltage read to a volt counts as much as a small one read to half a volt.
TriodeLawFit fit_triode_law(const TubePoints& points, const bool (&use)[2][kPoints],
                            const double (&tolerance)[2][kPoints],
                            double fixed_inverse_mu = kFreeMu);

// The grid voltage the law gives at a plate current and plate voltage.
double law_grid_voltage(const TriodeLawFit& fit, double plate_current, double plate_voltage);

}  // namespace kestrin
