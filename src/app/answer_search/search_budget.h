// SPDX-License-Identifier: MIT
// What one search of the grid voltages may spend: steps of the curve
// computed and choices tried. The caller makes it and hands it in; a search
// that spends it gives up, which says nothing about whether typed values
// exist. The figures are counts, not time, so a run decides the same on any
// machine; 1 is about a tenth of a second of the x87 build.
#pragma once

#include <cstdint>

namespace kestrin {

struct SearchBudget {
  std::uint64_t steps_left;
  std::int64_t choices_left;

  // One effort: 4 M curve steps (a step is one slope or intercept computed
  // in the program's arithmetic, 20-60 ns) and 200000 points or candidates
  // tried (each a few set operations).
  static SearchBudget of_effort(int effort) {
    const auto times = static_cast<std::uint64_t>(effort > 0 ? effort : 1);
    return {times * 4000000u, static_cast<std::int64_t>(times) * 200000};
  }

  bool spent() const { return steps_left == 0 || choices_left < 0; }
  void step() {
    if (steps_left > 0) --steps_left;
  }
  // Takes one choice; false once the budget is spent.
  bool choose() {
    --choices_left;
    return !spent();
  }
};

}  // namespace kestrin
