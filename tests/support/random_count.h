// SPDX-License-Identifier: MIT
// How many random cases a test draws: its own count, scaled by the factor in
// KESTRIN_RANDOM_SCALE (small under emulation, large for a long differential
// run), never below one.
#pragma once

#include <cstdint>
#include <cstdlib>

namespace kestrin::testing {

inline std::int64_t random_count(std::int64_t count) {
  const char* text = std::getenv("KESTRIN_RANDOM_SCALE");
  const double scale = text != nullptr ? std::strtod(text, nullptr) : 1.0;
  const double scaled = static_cast<double>(count) * (scale > 0 ? scale : 1.0);
  return scaled < 1 ? 1 : static_cast<std::int64_t>(scaled);
}

}  // namespace kestrin::testing
