// SPDX-License-Identifier: MIT
// The model section of --check: the fitted parameters of both laws, how far
// the model is from the typed points, and gm, rp and mu at each of them.
#pragma once

#include <string>

#include "app/tube_check/fitted_model.h"

namespace kestrin {

std::string model_summary(const FittedModel& model);

}  // namespace kestrin
