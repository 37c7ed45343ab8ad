// SPDX-License-Identifier: MIT
#include "app/tube_check/reading_precision.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace kestrin {
namespace {

bool lies_on(double value, double step) {
  double n = value / step;
  // The quotient is seldom exact in binary: 0.3 / 0.1 falls just short of 3. The slack grows with
  // n, as the rounding error does.
  return std::fabs(n - std::round(n)) < 1e-6 * (1 + std::fabs(n));
}

// Coarsest first, because step_of returns the first step that enough values fit.
constexpr double kSteps[] = {1, .5, .1, .05, .01, .005, .001, .0005, .0001};

// The coarsest step at least `least` of the values lie on.
double step_of(const double (&values)[kPoints], int least) {
  for (double step : kSteps) {
    int on = 0;
    for (double v : values)
      if (lies_on(v, step)) ++on;
    if (on >= least) return step;
  }
  // Values with more than four decimals may fit no step; they get the finest.
  return kSteps[std::size(kSteps) - 1];
}

}  // namespace

double reading_step(const double (&values)[kPoints]) {
  return step_of(values, kPoints);
}

void reading_steps(const double (&values)[kPoints], double (&steps)[kPoints]) {
  // With four whole and four half volts, finest is .5 and most is 1: -42.5 has last decimal .1,
  // raised to .5, while -42 keeps 1.
  double finest = step_of(values, kPoints), most = step_of(values, kPoints / 2);
  for (int j = 0; j < kPoints; ++j)
    steps[j] = std::max(finest, std::min(last_decimal(values[j]), most));
}

double last_decimal(double value) {
  double unit = 1;
  for (int decimals = 0; decimals < 4 && !lies_on(value, unit); ++decimals) unit /= 10;
  return unit;
}

}  // namespace kestrin
