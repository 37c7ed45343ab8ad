// SPDX-License-Identifier: MIT
// Each grid voltage judged by what the other points say of it. The point is
// left out (both its grid voltages: a plate current typed wrong moves both)
// and two laws are fitted to the rest: Koren's, and the power law
// Eg = A Ib^p - Eb / mu, whose constant-current lines stay parallel down to
// cutoff where Koren's bend (no one law follows every real tube). A grid
// voltage is a slip only when it lies outside the tolerance of the law that
// predicts it best: some reading steps of its line, or, where that law fits
// the other points less well, some times the scatter of their residuals.
#pragma once

#include "app/tube_check/tube_points.h"
#include "app/tube_model/koren_fit.h"

namespace kestrin {

struct GridVoltageJudgement {
  bool valid;  // false: no law could be fitted
  // Per grid voltage not set aside: what the better law says it should be,
  // and how far off it is in units of its tolerance (above 1: a slip).
  double predicted[2][kPoints];
  double score[2][kPoints];
  tube_model::KorenFit law;  // Koren's law through every point judged
};

// `typed` as typed_points gives them; `step` the reading step of each value;
// grid voltages whose `use` is false are set aside (neither fitted nor
// judged).
GridVoltageJudgement judge_grid_voltages(const TubePoints& typed, const double (&step)[2][kPoints],
                                         const bool (&use)[2][kPoints]);

}  // namespace kestrin
