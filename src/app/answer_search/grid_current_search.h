// SPDX-License-Identifier: MIT
// The grid currents at one plate voltage that give a file's adjusted grid
// currents and their changes, for grid voltages already found.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "app/answer_search/tube_table.h"

namespace kestrin {

struct GridCurrents {
  float plate_voltage;  // the single of the file's text the currents were found with
  float ig[kPoints];
  std::array<std::string, kPoints> ig_text;
};

// Nothing when no typed currents meet the rows not `dropped`, with any of
// the plate voltages.
template <class E>
std::optional<GridCurrents> find_grid_currents(const Table& table, RowField value, RowField change,
                                               const bool (&dropped)[kSegments],
                                               const float (&eg)[kPoints],
                                               const float (&ib)[kPoints],
                                               const std::vector<float>& plate_voltages);

}  // namespace kestrin
