// SPDX-License-Identifier: MIT
#include "app/tube_model/bounded_least_squares.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace kestrin::tube_model {
namespace {

// Fits up to eight parameters by repeated damped steps. Each round of minimise_squares builds a
// Jacobian at the current point, forms the normal equations, and lets solve_normal try steps under
// growing damping until one lowers the sum of squares. The arrays have this fixed size, so a
// longer parameter list is turned away before they are touched.
constexpr std::size_t kMostParameters = 8;

// A NaN or an overflow becomes HUGE_VAL, which is never less than the current sum, so such a trial
// step is rejected by the ordinary comparison.
double sum_of_squares(std::span<const double> r) {
  double s = 0;
  for (double v : r) s += v * v;
  return std::isfinite(s) ? s : HUGE_VAL;
}

// Solves a * x = b for a small symmetric positive definite a (Cholesky);
// false when a is not positive definite.
bool solve_normal(double (&a)[kMostParameters][kMostParameters], double (&b)[kMostParameters],
                  std::size_t n) {
  // The factor L overwrites the lower triangle of a; the upper triangle is never read, so callers
  // need not fill it.
  for (std::size_t j = 0; j < n; ++j) {
    double d = a[j][j];
    for (std::size_t k = 0; k < j; ++k) d -= a[j][k] * a[j][k];
    // Written as a negation so that a NaN pivot fails too.
    if (!(d > 0)) return false;
    a[j][j] = std::sqrt(d);
    for (std::size_t i = j + 1; i < n; ++i) {
      double v = a[i][j];
      for (std::size_t k = 0; k < j; ++k) v -= a[i][k] * a[j][k];
      a[i][j] = v / a[j][j];
    }
  }
  // Forward substitution solves L * y = b, leaving y in b.
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t k = 0; k < i; ++k) b[i] -= a[i][k] * b[k];
    b[i] /= a[i][i];
  }
  // Back substitution with the transpose of L, read as a[k][i] from the same lower triangle; the
  // solution ends up in b.
  for (std::size_t i = n; i-- > 0;) {
    for (std::size_t k = i + 1; k < n; ++k) b[i] -= a[k][i] * b[k];
    b[i] /= a[i][i];
  }
  return true;
}

}  // namespace

LeastSquaresResult minimise_squares(const ResidualFunction& residuals, std::size_t residual_count,
                                    std::vector<double> start, const LeastSquaresBox& box,
                                    int most_iterations) {
  const std::size_t m = residual_count;
  std::vector<double> p = std::move(start);
  const std::size_t n = p.size();
  std::vector<double> r(m), trial_r(m), jacobian(m * n), trial(n);
  residuals(p, r);
  double squares = sum_of_squares(r);
  LeastSquaresResult result{p, squares, 0};
  if (squares == HUGE_VAL || n > kMostParameters) return result;
  double damping = 1e-3;
  for (int iteration = 0; iteration < most_iterations; ++iteration) {
    result.iterations = iteration + 1;
    // Forward differences, stepping inward at an upper bound.
    for (std::size_t k = 0; k < n; ++k) {
      trial = p;
      // The step is relative for large parameters and absolute for small ones: 2e-4 at 200, but
      // 1e-6 at 0.01 or at zero.
      double h = 1e-6 * std::max(1.0, std::fabs(p[k]));
      if (trial[k] + h > box.high[k]) h = -h;
      trial[k] += h;
      residuals(trial, trial_r);
      for (std::size_t i = 0; i < m; ++i) jacobian[i * n + k] = (trial_r[i] - r[i]) / h;
    }
    double jtj[kMostParameters][kMostParameters] = {}, jtr[kMostParameters] = {};
    for (std::size_t i = 0; i < m; ++i)
      for (std::size_t a = 0; a < n; ++a) {
        // The minus sign makes jtr the descent direction: a positive entry means that raising the
        // parameter lowers the squares. The test for held parameters relies on this sign.
        jtr[a] -= jacobian[i * n + a] * r[i];
        for (std::size_t b = 0; b <= a; ++b) jtj[a][b] += jacobian[i * n + a] * jacobian[i * n + b];
      }
    // A parameter at a bound with the descent pushing outward is held.
    bool held[kMostParameters] = {};
    for (std::size_t k = 0; k < n; ++k)
      held[k] = (p[k] <= box.low[k] && jtr[k] < 0) || (p[k] >= box.high[k] && jtr[k] > 0);
    bool improved = false;
    while (!improved && damping < 1e12) {
      // Rebuilt on each try, because solve_normal overwrites both the matrix and the right-hand
      // side.
      double a[kMostParameters][kMostParameters] = {}, step[kMostParameters] = {};
      for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t j = 0; j <= i; ++j) a[i][j] = held[i] || held[j] ? 0 : jtj[i][j];
        // A held parameter gets a row of the identity and a zero right-hand side, so its step is
        // exactly zero. The 1e-12 keeps the diagonal positive for a parameter that does not affect
        // the residuals.
        a[i][i] = held[i] ? 1 : jtj[i][i] * (1 + damping) + 1e-12;
        step[i] = held[i] ? 0 : jtr[i];
      }
      if (solve_normal(a, step, n)) {
        for (std::size_t k = 0; k < n; ++k)
          trial[k] = std::clamp(p[k] + step[k], box.low[k], box.high[k]);
        residuals(trial, trial_r);
        double trial_squares = sum_of_squares(trial_r);
        if (trial_squares < squares) {
          // Must be judged before squares is overwritten: going from 4 to a value at most 4e-10
          // lower counts as converged.
          bool converged = squares - trial_squares <= 1e-10 * squares;
          // r moves along with p, since the next Jacobian takes its differences from r without
          // evaluating p again.
          p = trial, r.swap(trial_r), squares = trial_squares;
          damping = std::max(damping / 10, 1e-9);
          improved = true;
          if (converged) return {p, squares, result.iterations};
          break;
        }
      }
      damping *= 10;
    }
    // No damping below the limit gave a better point, so the last accepted parameters stand.
    if (!improved) break;
  }
  return {p, squares, result.iterations};
}

}  // namespace kestrin::tube_model
