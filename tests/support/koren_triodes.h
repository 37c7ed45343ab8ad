// SPDX-License-Identifier: MIT
// Clean triodes by Koren's law, as a data-sheet reader types them: plate
// currents picked in round equal steps, each grid voltage read off the curve
// to 0.1, 0.5 or 1 V by the span of its line, grid currents by a current-
// division law read to two digits, mu typed within 3 % of the law's. The
// law and its rounding are written here apart from the check and the fit.
#pragma once

#include <cmath>
#include <cstdio>
#include <random>
#include <string>

#include "support/triode_families.h"
#include "support/typed_tube.h"

namespace kestrin::testing {

struct KorenTriode {
  TriodeFamily family;
  double mu, ex, kg1, kp, kvb;  // the law drawn
  double plate_voltage[2];
  double plate_current[kPoints];
  double grid_voltage[2][kPoints];  // exact, before reading
  double grid_current[2][kPoints];  // exact
  double reading_step[2];           // V, of each grid-voltage line
  Typed typed;
};

namespace koren_generator {

inline double plate_current(const KorenTriode& t, double eg, double eb) {
  double s = std::sqrt(t.kvb + eb * eb);
  double x = t.kp * (1 / t.mu + eg / s);
  double e1 = eb / t.kp * (x > 30 ? x : std::log1p(std::exp(x)));
  return 2 * std::pow(e1, t.ex) / t.kg1;
}

// Eg for Ib at Eb by bisection: the law rises with Eg.
inline double grid_voltage(const KorenTriode& t, double ib, double eb) {
  double lo = -eb, hi = eb;
  for (int i = 0; i < 200; ++i) {
    double mid = (lo + hi) / 2;
    (plate_current(t, mid, eb) < ib ? lo : hi) = mid;
  }
  return (lo + hi) / 2;
}

inline double significant(double v, int digits) {
  if (v == 0) return 0;
  double scale =
      std::pow(10.0, digits - 1 - static_cast<int>(std::floor(std::log10(std::fabs(v)))));
  return std::round(v * scale) / scale;
}

// A round step: 1, 2, 2.5 or 5 times a power of ten, the nearest below.
inline double round_step(double v) {
  double decade = std::pow(10.0, std::floor(std::log10(v)));
  for (double m : {5.0, 2.5, 2.0, 1.0})
    if (m * decade <= v) return m * decade;
  return decade;
}

inline std::string text(double v) {
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%.10g", v);
  return buffer;
}
inline std::string fixed(double v, int decimals) {
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, v == 0 ? 0.0 : v);
  return buffer;
}

}  // namespace koren_generator

// `published_tails`: Kp and Kvb spread as published laws of each family have
// them (the tubes a check must pass); without, Kp runs 60-800 for every
// family but the power triodes, a wider spread the model's fit is measured on.
inline KorenTriode draw_koren_triode(std::mt19937_64& random, TriodeFamily family,
                                     bool published_tails = false) {
  namespace g = koren_generator;
  FamilyRanges f = family_ranges(family);
  KorenTriode t{};
  t.family = family;
  bool second = f.second_mu.high > 0 && random() % 2 == 0;
  t.mu = draw(random, second ? f.second_mu : f.mu);
  t.ex = draw(random, {1.25, 1.55});
  if (published_tails) {
    // Kp as published laws have it: a high-mu tube's tail is short (600 for
    // the commonest twin triode), a power triode's long (60). A high-mu tube
    // with a power triode's tail would show a third of its mu on its curves.
    Range kp = family == TriodeFamily::small_signal ? Range{300, 1000}
               : family == TriodeFamily::power      ? Range{30, 200}
               : family == TriodeFamily::medium_mu  ? Range{80, 500}
                                                    : Range{150, 800};
    t.kp = draw_log(random, kp);
    t.kvb = draw_log(random, {30, 3000});
  } else {
    t.kp = draw_log(random, family == TriodeFamily::power ? Range{20, 200} : Range{60, 800});
    t.kvb = draw_log(random, {30, 5000});
  }
  t.kg1 = 1;
  double low = std::round(draw(random, f.low_plate) / 10) * 10;
  double high = std::fmin(f.most_plate, std::round(low * draw(random, f.plate_ratio) / 10) * 10);
  t.plate_voltage[0] = low, t.plate_voltage[1] = high;
  double top_grid =
      draw(random, second ? f.second_top_grid_over_eb : f.top_grid_over_eb) * low / t.mu;
  // Kg1 scales the current: set so the top grid voltage at Eb low draws the
  // family's top current.
  double top = draw_log(random, f.top_current);
  t.kg1 = g::plate_current(t, top_grid, low) / top;
  double bottom = top * draw(random, f.bottom_share);
  double step = g::round_step((top - bottom) / 7);
  double first = std::fmax(step, std::round(bottom / step) * step);
  for (int j = 0; j < kPoints; ++j) t.plate_current[j] = first + j * step;
  double top_share = draw(random, f.top_grid_share), exponent = draw(random, {.5, 1.2});
  double share = 0;  // c of Ig = c Ib (Eg / Eb)^b, from the top point
  for (int c = 0; c < 2; ++c)
    for (int j = 0; j < kPoints; ++j) {
      double eg = g::grid_voltage(t, t.plate_current[j], t.plate_voltage[c]);
      t.grid_voltage[c][j] = eg;
      if (c == 0 && j == kPoints - 1 && eg > 0)
        share = top_share / std::pow(eg / t.plate_voltage[0], exponent);
    }
  for (int c = 0; c < 2; ++c)
    for (int j = 0; j < kPoints; ++j) {
      double eg = t.grid_voltage[c][j];
      t.grid_current[c][j] =
          eg > 0 ? share * t.plate_current[j] * std::pow(eg / t.plate_voltage[c], exponent) : 0;
    }
  // As typed.
  Typed& y = t.typed;
  y.low = g::text(low), y.high = g::text(high);
  y.most = g::text(std::round(high * draw(random, {1.1, 2}) / 50) * 50);
  y.mu = g::text(g::significant(t.mu * draw(random, {.97, 1.03}), t.mu < 10 ? 2 : 3));
  for (int j = 0; j < kPoints; ++j)
    y.plate_current[j] = g::text(g::significant(t.plate_current[j], 4));
  for (int c = 0; c < 2; ++c) {
    double span = t.grid_voltage[c][kPoints - 1] - t.grid_voltage[c][0];
    double reading = span < 8 ? .1 : span < 40 ? .5 : 1;
    t.reading_step[c] = reading;
    for (int j = 0; j < kPoints; ++j) {
      y.grid_voltage[c][j] =
          g::fixed(std::round(t.grid_voltage[c][j] / reading) * reading, reading < 1 ? 1 : 0);
      // A chart shows no grid current below half a milliampere.
      double ig = t.grid_current[c][j];
      y.grid_current[c][j] = g::text(ig < 5e-4 ? 0 : g::significant(ig, 2));
    }
  }
  return t;
}

}  // namespace kestrin::testing
