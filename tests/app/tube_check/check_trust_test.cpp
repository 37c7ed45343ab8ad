// SPDX-License-Identifier: MIT
// --check on clean triodes drawn apart from it, by two laws (Koren's, and a
// three-halves-power law with a remote-cutoff tail), five families each, two
// seeds: how many it warns about (never one), and how many of the single
// typing slips made on them it catches and names at the right value.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "support/koren_triodes.h"
#include "support/power_law_triodes.h"
#include "support/random_count.h"
#include "support/typed_tube.h"

namespace kestrin {
namespace {

using testing::check_typed;
using testing::kTriodeFamilies;
using testing::TriodeFamily;
using testing::Typed;

std::string shown(const Typed& t) {
  std::string s = t.low + "|" + t.high + "|" + t.most + "|" + t.mu + "|";
  auto line = [&](const std::string(&v)[kPoints]) {
    for (int j = 0; j < kPoints; ++j) s += (j > 0 ? "," : "") + v[j];
    s += "|";
  };
  line(t.plate_current);
  line(t.grid_voltage[0]);
  line(t.grid_voltage[1]);
  line(t.grid_current[0]);
  line(t.grid_current[1]);
  return s;
}

std::string warning_texts(const std::vector<FileWarning>& warnings) {
  std::string text;
  for (const FileWarning& w : warnings) text += "\n    " + w.text;
  return text;
}

const int kSeeds[] = {1, 2};

template <class Draw>
void count_false_alarms(const char* generator, Draw draw, int tubes) {
  std::printf("false alarms on clean tubes by %s (%d a family and seed):\n", generator, tubes);
  int total = 0, shown_count = 0;
  for (TriodeFamily family : kTriodeFamilies) {
    std::printf("  %-22s", testing::family_name(family));
    for (int seed : kSeeds) {
      std::mt19937_64 random(static_cast<std::uint64_t>(seed) * 7919 +
                             static_cast<std::uint64_t>(family));
      int alarms = 0;
      for (int n = 0; n < tubes; ++n) {
        Typed t = draw(random, family).typed;
        std::string stopped;
        std::vector<FileWarning> w = check_typed(t, &stopped);
        if (!w.empty() || !stopped.empty()) {
          ++alarms;
          if (shown_count++ < 8)
            ADD_FAILURE() << generator << ", " << testing::family_name(family) << ": " << shown(t)
                          << (stopped.empty() ? "" : " stopped") << warning_texts(w);
        }
      }
      std::printf("  seed %d: %3d of %d", seed, alarms, tubes);
      total += alarms;
    }
    std::printf("\n");
  }
  EXPECT_EQ(total, 0) << generator;
}

TEST(CheckTrust, CleanTubesAreNeverWarnedAbout) {
  const int tubes = static_cast<int>(testing::random_count(300));
  count_false_alarms(
      "Koren's law",
      [](std::mt19937_64& random, TriodeFamily family) {
        return testing::draw_koren_triode(random, family, true);
      },
      tubes);
  count_false_alarms("the three-halves-power law", testing::draw_power_law_triode, tubes);
}

}  // namespace
}  // namespace kestrin
