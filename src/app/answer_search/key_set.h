// SPDX-License-Identifier: MIT
// Sets of singles as sorted, disjoint, non-touching runs of keys: what one
// point of a chain can still be. A set near zero or of a flat segment holds
// billions of singles in one run, a steep segment's a few scattered ones.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "app/answer_search/float_order.h"

namespace kestrin {

using KeySet = std::vector<KeyRange>;

inline const KeySet kEverySingle{kEveryKey};

// Runs added in any order, sorted and merged.
inline void normalize(KeySet& set) {
  std::sort(set.begin(), set.end(), [](KeyRange a, KeyRange b) { return a.lo < b.lo; });
  std::size_t out = 0;
  for (const KeyRange& r : set) {
    if (r.empty()) continue;
    if (out > 0 && static_cast<std::uint64_t>(set[out - 1].hi) + 1 >= r.lo) {
      set[out - 1].hi = std::max(set[out - 1].hi, r.hi);
    } else {
      set[out++] = r;
    }
  }
  set.resize(out);
}

inline KeySet intersect(const KeySet& set, KeyRange range) {
  KeySet out;
  auto it = std::lower_bound(set.begin(), set.end(), range.lo,
                             [](KeyRange r, std::uint32_t key) { return r.hi < key; });
  for (; it != set.end() && it->lo <= range.hi; ++it) {
    const KeyRange part = intersect(*it, range);
    if (!part.empty()) out.push_back(part);
  }
  return out;
}

inline KeySet intersect(const KeySet& a, const KeySet& b) {
  KeySet out;
  for (const KeyRange& r : b) {
    KeySet part = intersect(a, r);
    out.insert(out.end(), part.begin(), part.end());
  }
  return out;
}

inline bool meets(const KeySet& set, KeyRange range) {
  if (range.empty()) return false;
  auto it = std::lower_bound(set.begin(), set.end(), range.lo,
                             [](KeyRange r, std::uint32_t key) { return r.hi < key; });
  return it != set.end() && it->lo <= range.hi;
}

inline bool holds(const KeySet& set, std::uint32_t key) {
  return meets(set, {key, key});
}

inline std::uint64_t count(const KeySet& set) {
  std::uint64_t n = 0;
  for (const KeyRange& r : set) n += static_cast<std::uint64_t>(r.hi - r.lo) + 1;
  return n;
}

inline KeyRange hull(const KeySet& set) {
  return set.empty() ? kNoKey : KeyRange{set.front().lo, set.back().hi};
}

}  // namespace kestrin
