// SPDX-License-Identifier: MIT
// Searching the keys of the singles for where a monotone test turns true:
// the one way every run of a link is found, from a hint near the answer.
#pragma once

#include <algorithm>
#include <cstdint>

#include "app/answer_search/float_order.h"

namespace kestrin {

// Keys as 64-bit numbers, so that one below the lowest and one above the
// highest can be said.
struct Span {
  std::uint64_t lo, hi;
  bool empty() const { return lo > hi; }
};

inline KeyRange keys_in(Span s) {
  const std::uint64_t lo = std::max<std::uint64_t>(s.lo, kLowestKey);
  const std::uint64_t hi = std::min<std::uint64_t>(s.hi, kHighestKey);
  if (lo > hi) return kNoKey;
  return {static_cast<std::uint32_t>(lo), static_cast<std::uint32_t>(hi)};
}

inline std::uint32_t key_near(double v) {
  constexpr auto most = static_cast<double>(3.4e38f);
  return float_key(static_cast<float>(std::clamp(v, -most, most)));
}

// The first key of [lo, hi] at which `holds` is true (false below it, true
// from it on), or hi + 1; the search gallops out from `hint`.
template <class Test>
std::uint64_t first_key(Test holds, std::uint32_t lo, std::uint32_t hi, std::uint32_t hint) {
  if (lo > hi) return static_cast<std::uint64_t>(hi) + 1;
  hint = std::clamp(hint, lo, hi);
  std::uint64_t no = 0, yes = 0;
  std::uint64_t step = 1;
  if (holds(hint)) {
    yes = hint;
    for (;;) {
      if (yes == lo) return lo;
      const std::uint64_t probe = yes - lo > step ? yes - step : lo;
      if (!holds(static_cast<std::uint32_t>(probe))) {
        no = probe;
        break;
      }
      yes = probe;
      step *= 2;
    }
  } else {
    no = hint;
    for (;;) {
      if (no == hi) return static_cast<std::uint64_t>(hi) + 1;
      const std::uint64_t probe = hi - no > step ? no + step : hi;
      if (holds(static_cast<std::uint32_t>(probe))) {
        yes = probe;
        break;
      }
      no = probe;
      step *= 2;
    }
  }
  while (yes - no > 1) {
    const std::uint64_t middle = no + (yes - no) / 2;
    (holds(static_cast<std::uint32_t>(middle)) ? yes : no) = middle;
  }
  return yes;
}

}  // namespace kestrin
