// SPDX-License-Identifier: MIT
// A segment's relation between neighbouring grid voltages against every
// pair of singles tried one by one with the curve's own steps: the sets the
// search works with must never lose a pair, and must be exact where the
// relation is monotone.
#include "app/answer_search/chain_link.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace kestrin {
namespace {

using Link = ChainLink<Extended>;
using Steps = CurveSteps<Extended>;

// `n` singles from v on.
KeyRange run_from(float v, std::uint32_t n) {
  return {float_key(v), float_key(v) + n - 1};
}

// n singles either side of v.
KeyRange around(double v, std::uint32_t n) {
  const std::uint32_t key = float_key(static_cast<float>(v));
  return {key - n, key + n};
}

bool in(KeyRange r, std::uint32_t key) {
  return key >= r.lo && key <= r.hi;
}

bool pair_holds(const Link& link, std::uint32_t e, std::uint32_t e1) {
  const float s = Steps::slope(key_float(e), key_float(e1), link.b0, link.b1);
  if (!in(link.slopes, float_key(s))) return false;
  return in(link.intercepts, float_key(Steps::intercept(key_float(e), link.b0, s)));
}

KeySet as_set(const std::vector<std::uint32_t>& keys) {
  KeySet set;
  for (std::uint32_t k : keys) set.push_back({k, k});
  normalize(set);
  return set;
}

bool covers(const KeySet& outer, const KeySet& inner) {
  for (const KeyRange& r : inner)
    for (std::uint32_t k = r.lo;; ++k) {
      if (!holds(outer, k)) return false;
      if (k == r.hi) break;
    }
  return true;
}

struct Case {
  const char* what;
  float b0, b1;
  KeyRange slopes, intercepts;
  double e;  // a grid voltage the relation starts from
  bool exact;
};

TEST(ChainLink, SetsHoldEveryPairTheStepsAllow) {
  const Case cases[] = {
      // The worked example's second segment: rising currents, many slopes.
      {"rising", 0.25f, 0.375f, run_from(44.0f, 800), run_from(-6.0f, 800), 5.0, true},
      // A first point of no current: the intercept is the voltage itself.
      {"from zero current", 0.0f, 0.125f, run_from(40.0f, 800), run_from(-0.01f, 3000), -0.01,
       true},
      // Steep: each slope bin holds one single, the reaches are sparse.
      {"steep", 0.5f, 0.5078125f, run_from(2900.0f, 1), run_from(-1400.0f, 1), 50.0, false},
      // Falling currents with few slopes: one monotone piece per slope.
      {"falling, few slopes", 0.875f, 0.75f, run_from(-600.0f, 12), run_from(600.0f, 8), 75.0,
       true},
      // Falling currents with many slopes: only bounds are had.
      {"falling, many slopes", 13.0f, 10.0f, run_from(-0.28f, 400), run_from(3.66f, 400), 0.02,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Link link(c.b0, c.b1, c.slopes, c.intercepts);
    ASSERT_FALSE(link.impossible);
    // Starts near c.e and every E' that any of them reaches.
    const KeyRange starts = intersect(around(c.e, 300), link.hull);
    ASSERT_FALSE(starts.empty());
    std::vector<std::uint32_t> reached_keys;
    std::vector<std::vector<std::uint32_t>> reach_of;
    for (std::uint32_t e = starts.lo; e <= starts.hi; ++e) {
      reach_of.emplace_back();
      const KeyRange to = link.reach(e);
      if (to.empty()) continue;
      // Every pair the steps allow is within reach(e), and every E' in it is one.
      const KeyRange wider{to.lo - 3, to.hi + 3};
      for (std::uint32_t e1 = wider.lo; e1 <= wider.hi; ++e1) {
        EXPECT_EQ(pair_holds(link, e, e1), in(to, e1)) << e << " " << e1;
        if (in(to, e1)) reach_of.back().push_back(e1);
      }
      reached_keys.insert(reached_keys.end(), reach_of.back().begin(), reach_of.back().end());
    }
    ASSERT_FALSE(reached_keys.empty());
    const KeySet from{starts};
    const KeySet truth = as_set(reached_keys);
    const KeySet image = link.image(from);
    EXPECT_TRUE(covers(image, truth));
    if (c.exact) {
      EXPECT_EQ(count(image), count(truth));
    }

    // The starts that reach a part of the image.
    const KeyRange whole = hull(truth);
    const KeySet part{{whole.lo, whole.lo + (whole.hi - whole.lo) / 3}};
    std::vector<std::uint32_t> reaching_keys;
    for (std::uint32_t e = starts.lo; e <= starts.hi; ++e) {
      const std::vector<std::uint32_t>& r = reach_of[e - starts.lo];
      if (std::any_of(r.begin(), r.end(), [&](std::uint32_t k) { return holds(part, k); }))
        reaching_keys.push_back(e);
    }
    const KeySet reaching = link.reaching(from, part);
    EXPECT_TRUE(covers(reaching, as_set(reaching_keys)));
    if (c.exact) {
      EXPECT_EQ(count(reaching), reaching_keys.size());
    }
    EXPECT_EQ(link.reaches(from, part), !reaching_keys.empty());

    // The starts of one E', exactly: the choice made from them must hold.
    const std::uint32_t e1 = reached_keys[reached_keys.size() / 2];
    std::vector<std::uint32_t> one;
    for (std::uint32_t e = starts.lo; e <= starts.hi; ++e)
      if (pair_holds(link, e, e1)) one.push_back(e);
    const KeySet found = link.reaching_one(from, e1);
    EXPECT_TRUE(covers(found, as_set(one)) && count(found) == one.size());
  }
}

TEST(ChainLink, EqualCurrentsAndEmptyBinsMeetNothing) {
  EXPECT_TRUE(Link(0.5f, 0.5f, run_from(1.0f, 10), run_from(1.0f, 10)).impossible);
  EXPECT_TRUE(Link(0.5f, 0.6f, kNoKey, run_from(1.0f, 10)).impossible);
  const Link free;
  EXPECT_EQ(count(free.image(KeySet{run_from(1.0f, 1)})), count(kEverySingle));
}

}  // namespace
}  // namespace kestrin
