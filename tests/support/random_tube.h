// SPDX-License-Identifier: MIT
// Random plausible tubes as a person types them: every value with 1 to 9
// significant digits, plate currents rising from milliamperes to amperes,
// grid voltages rising with them, the high plate voltage's shifted.
#pragma once

#include <cmath>
#include <cstdio>
#include <random>
#include <string>

#include "app/tube/answer_lines.h"

namespace kestrin::testing {

// A number of `digits` significant digits near `value`, as a person types it.
inline std::string typed_number(double value, int digits) {
  char text[40];
  std::snprintf(text, sizeof text, "%.*g", digits, value);
  return text;
}

struct RandomTube {
  std::mt19937_64 random;
  explicit RandomTube(std::uint64_t seed) : random(seed) {}

  double uniform(double lo, double hi) { return std::uniform_real_distribution<>(lo, hi)(random); }
  int digits() { return std::uniform_int_distribution<>(1, 9)(random); }
  std::string number(double value) { return typed_number(value, digits()); }
  std::string points(const double (&v)[8]) {
    std::string line;
    for (int j = 0; j < 8; ++j) line.append(j > 0 ? "," : "").append(number(v[j]));
    return line;
  }

  AnswerLines draw() {
    AnswerLines a;
    a[0] = std::string("T").append(std::to_string(random() % 1000));
    a[1] = random() % 2 ? "AIR" : "\"Forced Air, Water\"";
    const double low = uniform(100, 3000), high = low * uniform(1.1, 2.5);
    const double values[] = {high * uniform(1, 2),
                             low,
                             high,
                             uniform(3, 200),
                             uniform(1, 50),
                             uniform(.5, 30),
                             uniform(5, 1500),
                             uniform(.5, 60)};
    for (int q = 0; q < 8; ++q) a[static_cast<std::size_t>(q) + 2] = number(values[q]);
    double ib[8], eg_lo[8], eg_hi[8], ig_lo[8], ig_hi[8];
    const double scale = std::pow(10.0, uniform(-2, 0.7));
    ib[0] = scale * uniform(.05, 1);
    eg_lo[0] = uniform(-150, 20);
    const double shift = uniform(-30, 5);
    ig_lo[0] = uniform(0, .05);
    ig_hi[0] = uniform(0, .05);
    for (int j = 0; j < 8; ++j) {
      if (j > 0) {
        ib[j] = ib[j - 1] + scale * uniform(.1, 1);
        eg_lo[j] = eg_lo[j - 1] + uniform(.2, 25);
        ig_lo[j] = ig_lo[j - 1] + uniform(0, .1);
        ig_hi[j] = ig_hi[j - 1] + uniform(0, .1);
      }
      eg_hi[j] = eg_lo[j] + shift + uniform(-2, 2);
    }
    a[10] = points(ib);
    a[11] = points(eg_lo);
    a[12] = points(eg_hi);
    a[13] = points(ig_lo);
    a[14] = points(ig_hi);
    return a;
  }
};

}  // namespace kestrin::testing
