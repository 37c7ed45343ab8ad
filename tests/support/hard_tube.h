// SPDX-License-Identifier: MIT
// Tubes typed the awkward ways the entry allows, drawn apart from the answers
// search: points not lowest first, equal neighbours, values of every size
// and of many digits, millivolt grids, zeros, plate voltages from 1 V to
// 30 kV. Numbers are spelt by digits and exponent here (no printf rounding)
// and, now and then, in the exponent, D and &H forms line input takes.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>

#include "app/tube/answer_lines.h"

namespace kestrin::testing {

enum class HardKind {
  highest_first,  // every point in the reverse of the asked order
  falling,        // plate currents fall while the grid voltages rise
  zig_zag,        // plate currents up and down
  equal_neighbours,
  wild,  // values from 1e-30 to 1e30
  nine_digits,
  millivolt_grid,  // grid voltages below 1 V, steps of millivolts
  zeros,           // grid voltages and currents 0
  plate_extremes,  // plate voltages from 1 V to 30 kV
};

constexpr std::array<HardKind, 9> kHardKinds = {
    HardKind::highest_first,    HardKind::falling, HardKind::zig_zag,
    HardKind::equal_neighbours, HardKind::wild,    HardKind::nine_digits,
    HardKind::millivolt_grid,   HardKind::zeros,   HardKind::plate_extremes};

inline const char* hard_kind_name(HardKind kind) {
  constexpr const char* kNames[] = {"highest-first",    "falling", "zig-zag",
                                    "equal-neighbours", "wild",    "nine-digits",
                                    "millivolt-grid",   "zeros",   "plate-extremes"};
  return kNames[static_cast<int>(kind)];
}

struct HardTube {
  std::mt19937 random;  // another engine than the plausible tubes'
  explicit HardTube(std::uint32_t seed) : random(seed) {}

  double real(double lo, double hi) {
    return lo + (hi - lo) * std::generate_canonical<double, 53>(random);
  }
  int whole(int lo, int hi) { return std::uniform_int_distribution<>(lo, hi)(random); }
  bool chance(int percent) { return whole(1, 100) <= percent; }

  // `value` cut to `digits` significant digits, spelt by hand: fixed form,
  // or mantissa and exponent (E or D), or &H for small whole numbers.
  std::string spell(double value, int digits) {
    if (value == 0) return chance(50) ? "0" : (chance(50) ? ".0" : "0E0");
    // Built by appending: GCC 12 misreads "literal" + string as an overlap.
    std::string out(value < 0 ? "-" : "");
    const double magnitude = std::fabs(value);
    int exponent = static_cast<int>(std::floor(std::log10(magnitude))) - digits + 1;
    double mantissa = std::round(magnitude / std::pow(10.0, exponent));
    if (mantissa >= std::pow(10.0, digits)) {
      mantissa /= 10;
      ++exponent;
    }
    const double whole_value = mantissa * std::pow(10.0, exponent);
    if (exponent >= 0 && whole_value < 30000 && chance(5))
      return out.append("&H").append(hex(static_cast<std::uint64_t>(whole_value)));
    const std::string d = std::to_string(static_cast<std::uint64_t>(mantissa));
    const int style = whole(0, 9);
    if (style < 2 || exponent > 12 || exponent < -14)
      return out.append(d).append(style == 0 ? "D" : "E").append(std::to_string(exponent));
    if (exponent >= 0) return out.append(d).append(static_cast<std::size_t>(exponent), '0');
    const auto after = static_cast<std::size_t>(-exponent);
    if (after >= d.size())
      return out.append(chance(30) ? "0." : ".").append(after - d.size(), '0').append(d);
    return out.append(d, 0, d.size() - after).append(1, '.').append(d, d.size() - after);
  }

  static std::string hex(std::uint64_t n) {
    const char* digit = "0123456789ABCDEF";
    std::string out;
    do {
      out.insert(out.begin(), digit[n % 16]);
      n /= 16;
    } while (n > 0);
    return out;
  }

  int digits(HardKind kind) { return kind == HardKind::nine_digits ? 9 : whole(1, 9); }

  std::string line(const std::array<double, 8>& v, HardKind kind) {
    std::string out;
    for (std::size_t j = 0; j < 8; ++j)
      out.append(j > 0 ? "," : "").append(spell(v[j], digits(kind)));
    return out;
  }

  // Logarithmically between lo and hi.
  double across(double lo, double hi) { return std::exp(real(std::log(lo), std::log(hi))); }

  AnswerLines draw(HardKind kind) {
    AnswerLines a;
    a[0] = std::string("H").append(std::to_string(whole(0, 9999)));
    a[1] = chance(50) ? "WATER" : "\"Air, forced\"";
    double eb_lo = real(200, 4000), eb_hi = eb_lo * real(1.05, 3);
    if (kind == HardKind::plate_extremes) {
      eb_lo = across(1, 30000);
      eb_hi = chance(20) ? eb_lo : across(1, 30000);
    }
    const double rest[] = {eb_hi * real(1, 1.5), real(1, 250),  real(.5, 80),
                           real(.1, 40),         real(1, 3000), real(.1, 100)};
    a[2] = spell(rest[0], digits(kind));
    a[3] = spell(eb_lo, digits(kind));
    a[4] = spell(eb_hi, digits(kind));
    for (std::size_t q = 5; q < 10; ++q) a[q] = spell(rest[q - 4], digits(kind));

    std::array<double, 8> ib{}, eg_lo{}, eg_hi{}, ig_lo{}, ig_hi{};
    double unit = across(1e-5, 20);
    if (kind == HardKind::wild) unit = across(1e-30, 1e30);
    const double grid = kind == HardKind::millivolt_grid ? 1e-3 : real(.2, 20);
    const double ig_unit = kind == HardKind::wild ? across(1e-30, 1e30) : across(1e-7, 1);
    ib[0] = unit * real(.01, 1);
    eg_lo[0] = kind == HardKind::millivolt_grid ? real(-.9, .2) : real(-200, 30);
    const double shift = kind == HardKind::millivolt_grid ? real(-.05, .05) : real(-40, 10);
    for (std::size_t j = 0; j < 8; ++j) {
      if (j > 0) {
        ib[j] = ib[j - 1] + unit * real(.05, 1);
        eg_lo[j] = eg_lo[j - 1] + grid * real(0, 1);
        ig_lo[j] = ig_lo[j - 1] + ig_unit * real(0, .2);
        ig_hi[j] = ig_hi[j - 1] + ig_unit * real(0, .2);
      }
      eg_hi[j] = eg_lo[j] + shift + grid * real(-.1, .1);
    }
    switch (kind) {
      case HardKind::highest_first:
        for (auto* v : {&ib, &eg_lo, &eg_hi, &ig_lo, &ig_hi}) std::reverse(v->begin(), v->end());
        break;
      case HardKind::falling:
        std::reverse(ib.begin(), ib.end());
        break;
      case HardKind::zig_zag:
        for (std::size_t j = 1; j < 8; j += 2) std::swap(ib[j - 1], ib[j]);
        if (chance(50)) std::reverse(ib.begin(), ib.end());
        break;
      case HardKind::equal_neighbours:
        for (auto* v : {&eg_lo, &eg_hi, &ig_lo, &ig_hi})
          for (std::size_t j = 1; j < 8; ++j)
            if (chance(40)) (*v)[j] = (*v)[j - 1];
        break;
      case HardKind::zeros:
        for (auto* v : {&eg_lo, &eg_hi, &ig_lo, &ig_hi})
          if (chance(70)) v->fill(0);
        if (chance(30)) std::reverse(ib.begin(), ib.end());
        break;
      default:
        break;
    }
    a[10] = line(ib, kind);
    a[11] = line(eg_lo, kind);
    a[12] = line(eg_hi, kind);
    a[13] = line(ig_lo, kind);
    a[14] = line(ig_hi, kind);
    return a;
  }
};

}  // namespace kestrin::testing
