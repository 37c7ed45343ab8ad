// SPDX-License-Identifier: MIT
// Levenberg-Marquardt over a few parameters held in a box: minimises the sum
// of squares of the residuals a function gives, each step solved from the
// damped normal equations with a forward-difference Jacobian and cut back to
// the box (a projected step: a parameter at its bound stays there while the
// gradient pushes it outward). Deterministic, no start values beyond the one
// given; a residual that is not finite makes a step fail, never the fit.
#pragma once

#include <functional>
#include <span>
#include <vector>

namespace kestrin::tube_model {

// Writes the residuals for the parameters; `residuals` has the size given to
// the solver.
using ResidualFunction =
    std::function<void(std::span<const double> parameters, std::span<double> residuals)>;

struct LeastSquaresBox {
  std::vector<double> low, high;  // one each per parameter
};

struct LeastSquaresResult {
  std::vector<double> parameters;
  double squares;  // sum of squared residuals at `parameters`; HUGE_VAL if never finite
  int iterations;
};

// REQUIRES: start inside the box, parameters.size() <= 8.
LeastSquaresResult minimise_squares(const ResidualFunction& residuals, std::size_t residual_count,
                                    std::vector<double> start, const LeastSquaresBox& box,
                                    int most_iterations);

}  // namespace kestrin::tube_model
