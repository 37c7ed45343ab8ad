// SPDX-License-Identifier: MIT
// Each point is the start of its segment, its grid voltage and current
// taken back out of the table (tube_points) with the fewest decimals the
// floored values allow; every value then written as the shortest text line
// input turns into its single.
#include "app/answers/nearest_answers.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "app/answer_search/typed_number.h"
#include "app/tube_check/tube_points.h"
#include "console/numbers/extended.h"

namespace kestrin {
namespace {

std::string text_of(double value) {
  if (!std::isfinite(value)) return "0";
  constexpr auto kMost = static_cast<double>(std::numeric_limits<float>::max());
  return shortest_text<Extended>(static_cast<float>(std::clamp(value, -kMost, kMost)));
}

std::string text_of(float value) {
  return text_of(static_cast<double>(value));
}

template <class Value>
std::string joined(Value value) {
  std::string line;
  for (int j = 0; j < kPoints; ++j) line.append(j > 0 ? "," : "").append(text_of(value(j)));
  return line;
}

}  // namespace

AnswerLines nearest_answers(const TubeFile& tube) {
  const TubePoints points = points_of(tube);
  AnswerLines a;
  a[0] = typed_text_line(tube.tube_name).value_or(tube.tube_name);
  a[1] = typed_text_line(tube.cooling).value_or(tube.cooling);
  const float singles[] = {tube.max_plate_voltage,        tube.plate_voltage_low,
                           tube.plate_voltage_high,       tube.amplification_factor,
                           tube.cathode_grid_capacitance, tube.plate_grid_capacitance,
                           tube.max_plate_dissipation,    tube.max_grid_dissipation};
  for (std::size_t q = 0; q < std::size(singles); ++q) a[q + 2] = text_of(singles[q]);
  a[10] = joined([&](int j) { return points.plate_current[j]; });
  for (int plate = 0; plate < 2; ++plate) {
    const auto row = static_cast<std::size_t>(plate);
    a[11 + row] = joined([&](int j) {
      return typed_value(points.grid_voltage[plate][j], grid_voltage_slack(points, plate, j));
    });
    a[13 + row] = joined([&](int j) {
      return typed_value(points.grid_current[plate][j], grid_current_slack(j) + 1e-7);
    });
  }
  return a;
}

}  // namespace kestrin
