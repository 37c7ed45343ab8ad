// SPDX-License-Identifier: MIT
// The five kinds of triode the clean-tube generators draw from, as their
// data sheets' curves span them: what each family's mu, plate voltages and
// currents run to. Only the ranges are shared; each generator has its own
// law and its own way of reading the chart.
#pragma once

#include <array>
#include <random>

namespace kestrin::testing {

enum class TriodeFamily { small_signal, medium_mu, power, power_grid_current, transmitting };

inline constexpr std::array<TriodeFamily, 5> kTriodeFamilies = {
    TriodeFamily::small_signal, TriodeFamily::medium_mu, TriodeFamily::power,
    TriodeFamily::power_grid_current, TriodeFamily::transmitting};

inline const char* family_name(TriodeFamily f) {
  switch (f) {
    case TriodeFamily::small_signal:
      return "small-signal high-mu";
    case TriodeFamily::medium_mu:
      return "medium-mu";
    case TriodeFamily::power:
      return "power";
    case TriodeFamily::power_grid_current:
      return "power, grid current";
    case TriodeFamily::transmitting:
      return "transmitting";
  }
  return "";
}

struct Range {
  double low, high;
};

struct FamilyRanges {
  Range mu;
  Range second_mu;         // drawn instead half of the time when set (high > 0)
  Range low_plate;         // V
  Range plate_ratio;       // high plate voltage over the low one
  double most_plate;       // V: the high plate voltage at most
  Range top_current;       // A: the highest plate current, at the top grid voltage and low plate
  Range bottom_share;      // the lowest plate current over the highest
  Range top_grid_over_eb;  // the top grid voltage over Eb low / mu (0: zero grid voltage)
  Range top_grid_share;    // Ig / Ib at the top point (0: no grid current)
  // With the second mu: a zero-bias tube's Eb / mu is small, its grid runs
  // to several times it.
  Range second_top_grid_over_eb = {0, 0};
};

inline FamilyRanges family_ranges(TriodeFamily f) {
  switch (f) {
    case TriodeFamily::small_signal:
      return {{60, 110},    {0, 0},    {100, 200}, {1.4, 2.5}, 400,
              {.003, .008}, {.07, .2}, {0, 0},     {0, 0}};
    case TriodeFamily::medium_mu:
      return {{15, 45}, {0, 0}, {100, 250}, {1.3, 2}, 500, {.015, .04}, {.13, .33}, {0, 0}, {0, 0}};
    case TriodeFamily::power:
      return {{2.5, 8}, {0, 0}, {150, 400}, {1.3, 2}, 1000, {.15, .6}, {.04, .15}, {0, 0}, {0, 0}};
    case TriodeFamily::power_grid_current:
      return {{8, 20},   {0, 0},     {500, 1000}, {1.3, 1.75}, 1750,
              {.15, .6}, {.04, .12}, {.15, .5},   {.05, .2}};
    case TriodeFamily::transmitting:
      return {{20, 45}, {100, 200}, {500, 3000}, {1.3, 2},   6000,
              {.2, 2},  {.04, .12}, {.5, 1.5},   {.08, .33}, {3, 8}};
  }
  return {};
}

inline double draw(std::mt19937_64& random, Range r) {
  return std::uniform_real_distribution<double>(r.low, r.high)(random);
}
inline double draw_log(std::mt19937_64& random, Range r) {
  return std::exp(draw(random, {std::log(r.low), std::log(r.high)}));
}

}  // namespace kestrin::testing
