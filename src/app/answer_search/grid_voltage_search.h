// SPDX-License-Identifier: MIT
// The plate currents and the grid voltages at both plate voltages that give
// a file's segment lines: the slopes and intercepts of each segment, floored,
// and at the high plate voltage their changes from the low one's.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>

#include "app/answer_search/search_budget.h"
#include "app/answer_search/tube_table.h"

namespace kestrin {

struct GridVoltages {
  float ib[kPoints];
  float eg[2][kPoints];  // [0] at the low plate voltage, [1] at the high
  std::array<std::array<std::string, kPoints>, 2>
      eg_text;  // a text that gives each, where one was found on the way
};

// A test of voltages found that the search cannot make itself: whether the
// grid currents can be had with them.
using VoltageCheck = std::function<bool(const GridVoltages&)>;

// Nothing when no typed values meet the segments not `dropped` (a dropped
// segment's line is taken as lost: its voltages are free), or when the
// search gives up: then `budget` is spent. With a `check`, the voltages
// found are the first it takes, or, when it takes none, the first found.
template <class E>
std::optional<GridVoltages> find_grid_voltages(const Table& table, const bool (&dropped)[kSegments],
                                               SearchBudget& budget,
                                               const VoltageCheck* check = nullptr);

}  // namespace kestrin
