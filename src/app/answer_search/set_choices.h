// SPDX-License-Identifier: MIT
// The singles of a set in the order a search tries them: the shortest texts
// first (a typed value is mostly one of them), then every other single from
// the middle of the set outwards, walked lazily: a wide set is rarely walked
// far, and none of it is left out.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "app/answer_search/key_set.h"
#include "app/answer_search/typed_number.h"

namespace kestrin {

template <class E>
struct SetChoices {
  static constexpr std::size_t kShortest = 3;

  KeySet set;
  std::vector<TypedNumber> head;
  std::size_t taken = 0;
  std::uint64_t total = 0, centre = 0, offset = 0;

  explicit SetChoices(KeySet s) : set(std::move(s)) {
    total = count(set);
    if (total == 0) return;
    const KeyRange whole = hull(set);
    const double lo = static_cast<double>(key_float(whole.lo));
    const double hi = static_cast<double>(key_float(whole.hi));
    const bool everything = set.size() == 1 && set.front().whole();
    const float middle = everything ? 0.0f : static_cast<float>(lo / 2 + hi / 2);
    if (everything) {
      head.push_back({"0", 0.0f});
    } else {
      for (const TypedNumber& t : shortest_texts<E>(whole, middle, 2 * kShortest))
        if (head.size() < kShortest && holds(set, float_key(t.value))) head.push_back(t);
    }
    centre = index_of(std::clamp(float_key(middle), whole.lo, whole.hi));
  }

  // The position of the key nearest `key` among the set's keys.
  std::uint64_t index_of(std::uint32_t key) const {
    std::uint64_t before = 0;
    for (const KeyRange& r : set) {
      if (key <= r.hi) return before + (key > r.lo ? key - r.lo : 0);
      before += static_cast<std::uint64_t>(r.hi - r.lo) + 1;
    }
    return total - 1;
  }

  std::uint32_t key_at(std::uint64_t index) const {
    for (const KeyRange& r : set) {
      const std::uint64_t size = static_cast<std::uint64_t>(r.hi - r.lo) + 1;
      if (index < size) return static_cast<std::uint32_t>(r.lo + index);
      index -= size;
    }
    return set.back().hi;
  }

  // The next single to try, with its text when it is one of the shortest.
  std::optional<TypedNumber> next() {
    if (taken < head.size()) return head[taken++];
    if (total == 0) return std::nullopt;
    for (;;) {
      // centre, centre + 1, centre - 1, centre + 2, ...
      const std::uint64_t step = (offset + 1) / 2;
      const bool up = offset % 2 == 1;
      if (step > centre && centre + step >= total) return std::nullopt;
      ++offset;
      if (up ? centre + step >= total : step > centre) continue;
      const std::uint32_t key = key_at(up ? centre + step : centre - step);
      if (std::none_of(head.begin(), head.end(),
                       [&](const TypedNumber& t) { return float_key(t.value) == key; }))
        return TypedNumber{std::string(), key_float(key)};
    }
  }
};

}  // namespace kestrin
