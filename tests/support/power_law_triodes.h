// SPDX-License-Identifier: MIT
// Clean triodes by another law than Koren's: the three-halves-power law with
// a contact potential, Ib = K (Eg + Eb/mu + Ec)^1.5, and a remote-cutoff tail
// from a part of the cathode whose grid is coarser (mu / r), as a variable-mu
// tube has. Read another way too: plate currents in round geometric steps,
// grid voltages read with a hand's scatter of a quarter step before the
// rounding to 0.1, 0.5 or 1 V, grid currents by a saturating law read to a
// chart step, mu typed within 3 %. Written apart from the check and the fit.
#pragma once

#include <cmath>
#include <cstdio>
#include <random>
#include <string>

#include "support/triode_families.h"
#include "support/typed_tube.h"

namespace kestrin::testing {

struct PowerLawTriode {
  TriodeFamily family;
  double mu, contact, perveance, tail_share, tail_ratio;
  double plate_voltage[2];
  double plate_current[kPoints];
  double grid_voltage[2][kPoints];  // exact, before reading
  double grid_current[2][kPoints];  // exact
  double reading_step[2];
  Typed typed;
};

namespace power_law_generator {

inline double three_halves(double v) {
  return v > 0 ? v * std::sqrt(v) : 0;
}

inline double plate_current(const PowerLawTriode& t, double eg, double eb) {
  double main = three_halves(eg + eb / t.mu + t.contact);
  double tail = three_halves(eg + eb / (t.mu * t.tail_ratio) + t.contact);
  return t.perveance * ((1 - t.tail_share) * main + t.tail_share * tail);
}

inline double grid_voltage(const PowerLawTriode& t, double ib, double eb) {
  double lo = -2 * eb, hi = 2 * eb;
  for (int i = 0; i < 200; ++i) {
    double mid = (lo + hi) / 2;
    (plate_current(t, mid, eb) < ib ? lo : hi) = mid;
  }
  return (lo + hi) / 2;
}

inline std::string text(double v) {
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%.8g", v == 0 ? 0.0 : v);
  return buffer;
}

inline double two_digits(double v) {
  if (v <= 0) return 0;
  double scale = std::pow(10.0, 1 - std::floor(std::log10(v)));
  return std::round(v * scale) / scale;
}

}  // namespace power_law_generator

inline PowerLawTriode draw_power_law_triode(std::mt19937_64& random, TriodeFamily family) {
  namespace g = power_law_generator;
  FamilyRanges f = family_ranges(family);
  PowerLawTriode t{};
  t.family = family;
  bool second = f.second_mu.high > 0 && random() % 2 == 0;
  t.mu = draw(random, second ? f.second_mu : f.mu);
  t.contact = draw(random, {.2, 1});
  t.tail_share = draw(random, {.01, .08});
  t.tail_ratio = draw(random, {1.5, 3});
  t.perveance = 1;
  double low = std::round(draw(random, f.low_plate) / 50) * 50;
  double high = std::fmin(f.most_plate, std::round(low * draw(random, f.plate_ratio) / 50) * 50);
  if (high <= low) high = low + 50;
  t.plate_voltage[0] = low, t.plate_voltage[1] = high;
  double top_grid =
      draw(random, second ? f.second_top_grid_over_eb : f.top_grid_over_eb) * low / t.mu;
  double top = draw_log(random, f.top_current);
  t.perveance = top / g::plate_current(t, top_grid, low);
  // Geometric steps from the bottom to the top, two digits each.
  double bottom = top * draw(random, f.bottom_share);
  for (int j = 0; j < kPoints; ++j)
    t.plate_current[j] = g::two_digits(bottom * std::pow(top / bottom, j / 7.0));
  // Grid current: a share of the plate current that saturates with the grid
  // voltage and falls with the plate voltage.
  double top_share = draw(random, f.top_grid_share);
  double knee = draw(random, {.2, 1}) * std::fmax(top_grid, 1.0);
  double falloff = draw(random, {.3, .8});
  for (int c = 0; c < 2; ++c)
    for (int j = 0; j < kPoints; ++j) {
      double eg = g::grid_voltage(t, t.plate_current[j], t.plate_voltage[c]);
      t.grid_voltage[c][j] = eg;
      t.grid_current[c][j] = top_grid > 0 && eg > 0
                                 ? top_share * t.plate_current[j] * (1 - std::exp(-eg / knee)) /
                                       (1 - std::exp(-top_grid / knee)) *
                                       std::pow(low / t.plate_voltage[c], falloff)
                                 : 0;
    }
  Typed& y = t.typed;
  y.low = g::text(low), y.high = g::text(high);
  y.most = g::text(std::round(high * draw(random, {1.2, 2.5}) / 100) * 100);
  double typed_mu = t.mu * draw(random, {.97, 1.03});
  y.mu = g::text(typed_mu < 10 ? std::round(typed_mu * 10) / 10 : std::round(typed_mu));
  double top_ig = 0;
  for (int j = 0; j < kPoints; ++j) {
    y.plate_current[j] = g::text(t.plate_current[j]);
    top_ig = std::fmax(top_ig, t.grid_current[0][j]);
  }
  // The chart's grid-current step: a round fortieth of its largest value.
  double ig_step = top_ig > 0 ? std::pow(10.0, std::floor(std::log10(top_ig / 40))) : 1;
  double read[2][kPoints];
  for (int c = 0; c < 2; ++c) {
    double largest =
        std::fmax(std::fabs(t.grid_voltage[c][0]), std::fabs(t.grid_voltage[c][kPoints - 1]));
    double reading = largest < 10 ? .1 : largest < 50 ? .5 : 1;
    t.reading_step[c] = reading;
    double before = -HUGE_VAL;  // the reader sees the curve rise
    for (int j = 0; j < kPoints; ++j) {
      double scatter = draw(random, {-.25, .25}) * reading;
      double eg = std::round((t.grid_voltage[c][j] + scatter) / reading) * reading;
      eg = before = std::fmax(eg, before);
      // ... and the high plate voltage's curve never right of the low one's.
      if (c == 1) eg = std::fmin(eg, read[0][j]);
      read[c][j] = eg;
      y.grid_voltage[c][j] = g::text(std::round(eg * 10) / 10);
      double ig = std::round(t.grid_current[c][j] / ig_step) * ig_step;
      y.grid_current[c][j] = g::text(std::round(ig * 1e5) / 1e5);
    }
  }
  return t;
}

}  // namespace kestrin::testing
