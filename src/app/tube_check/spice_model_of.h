// SPDX-License-Identifier: MIT
// A tube file's fitted model in the terms of the subcircuit writer.
#pragma once

#include <string>

#include "app/spice/spice_subcircuit.h"
#include "app/tube/tube_file_reader.h"
#include "app/tube_check/fitted_model.h"

namespace kestrin {

// `fitted` must be valid; `source` is the file's name as shown.
SpiceModel spice_model_of(const FittedModel& fitted, const TubeFile& tube,
                          const std::string& source);

}  // namespace kestrin
