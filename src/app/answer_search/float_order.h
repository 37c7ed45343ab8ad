// SPDX-License-Identifier: MIT
// Singles in the order of their values, as unsigned keys, and the search for
// the run of keys a monotone test accepts: the searches for typed values
// walk the singles one by one, never the reals.
#pragma once

#include <bit>
#include <cstdint>
#include <utility>

namespace kestrin {

// -max ... -0, +0 ... +max map to increasing keys; the infinities lie beyond.
inline std::uint32_t float_key(float f) {
  const std::uint32_t bits = std::bit_cast<std::uint32_t>(f);
  return (bits & 0x80000000u) != 0 ? ~bits : bits | 0x80000000u;
}

inline float key_float(std::uint32_t key) {
  return std::bit_cast<float>((key & 0x80000000u) != 0 ? key & 0x7fffffffu : ~key);
}

constexpr std::uint32_t kLowestKey = 0x00800000u;   // -FLT_MAX
constexpr std::uint32_t kHighestKey = 0xff7fffffu;  // +FLT_MAX

struct KeyRange {
  std::uint32_t lo;
  std::uint32_t hi;
  bool empty() const { return lo > hi; }
  bool whole() const { return lo == kLowestKey && hi == kHighestKey; }
};

constexpr KeyRange kEveryKey{kLowestKey, kHighestKey};
constexpr KeyRange kNoKey{1, 0};

inline KeyRange intersect(KeyRange a, KeyRange b) {
  return {a.lo > b.lo ? a.lo : b.lo, a.hi < b.hi ? a.hi : b.hi};
}

// The keys in `bounds` that `classify` accepts: classify(key) is -1 below the
// wanted run, 0 in it, +1 above it, and never falls as the key rises. The
// search starts from the hinted keys and widens from there.
template <class Classify>
KeyRange find_keys(Classify classify, std::uint32_t hint_lo, std::uint32_t hint_hi,
                   KeyRange bounds = kEveryKey) {
  if (hint_lo > hint_hi) std::swap(hint_lo, hint_hi);
  std::uint32_t lo = hint_lo < bounds.lo ? bounds.lo : hint_lo > bounds.hi ? bounds.hi : hint_lo;
  std::uint32_t hi = hint_hi > bounds.hi ? bounds.hi : hint_hi < bounds.lo ? bounds.lo : hint_hi;
  if (lo > hi) lo = hi;
  std::uint64_t step = 1;
  while (lo > bounds.lo && classify(lo) >= 0) {
    step *= 2;
    lo = lo - bounds.lo > step ? static_cast<std::uint32_t>(lo - step) : bounds.lo;
  }
  step = 1;
  while (hi < bounds.hi && classify(hi) <= 0) {
    step *= 2;
    hi = bounds.hi - hi > step ? static_cast<std::uint32_t>(hi + step) : bounds.hi;
  }
  std::uint32_t first = lo;
  if (classify(lo) < 0) {
    if (classify(hi) < 0) return kNoKey;
    std::uint32_t below = lo, not_below = hi;
    while (not_below - below > 1) {
      const std::uint32_t middle = below + (not_below - below) / 2;
      (classify(middle) >= 0 ? not_below : below) = middle;
    }
    first = not_below;
  }
  if (classify(first) > 0) return kNoKey;
  std::uint32_t last = hi;
  if (classify(hi) > 0) {
    std::uint32_t in = first, above = hi;
    while (above - in > 1) {
      const std::uint32_t middle = in + (above - in) / 2;
      (classify(middle) > 0 ? above : in) = middle;
    }
    last = in;
  }
  return {first, last};
}

}  // namespace kestrin
