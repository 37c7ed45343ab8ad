// SPDX-License-Identifier: MIT
// The tube as a model: Koren's law fitted to its 16 points as typed (the
// grid voltages weighed by the precision they were read to), the grid-current
// law fitted to those with grid current, and what the model says at each
// point. Shared by --check, --spice and the plot, so all three show the same
// model.
#pragma once

#include <string>

#include "app/tube_check/tube_points.h"
#include "app/tube_model/grid_current_law.h"
#include "app/tube_model/koren_law.h"

namespace kestrin {

// What the model gives at one typed point: its currents at the typed grid
// and plate voltage, and its slopes there.
struct ModelPoint {
  double plate_current;     // A, the model's
  double grid_current;      // A, the model's (0 without a grid-current law)
  double transconductance;  // A/V
  double plate_resistance;  // ohm; infinite where the model draws nothing
  double amplification;     // gm * rp
};

struct FittedModel {
  bool valid;           // false: `refusal` says why no model is given
  std::string refusal;  // ASCII, the reason: "fewer than ..."
  TubePoints typed;     // what it was fitted to: the points as typed
  tube_model::KorenParameters plate;
  int points_fitted;  // those with plate current
  // Per point: [plate voltage][point], as in TubePoints.
  ModelPoint at[2][kPoints];
  // |model - typed| plate current over the 16 points, A, and the largest
  // typed plate current they are judged against.
  double mean_error, worst_error, largest_current;
  // The grid-current law, where at least three points have grid current;
  // its errors over the points that have one.
  int grid_points;  // points typed with grid current
  bool grid_law;
  tube_model::GridCurrentLaw grid;
  double grid_mean_error, grid_worst_error;
};

FittedModel fit_tube_model(const TubePoints& points);

}  // namespace kestrin
