// SPDX-License-Identifier: MIT
#include "app/plot/plot_axis.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "app/plot/plot_layout.h"

namespace kestrin {
namespace {

// Widens the range outwards to multiples of the step: -3 to 47 with a step of 10 becomes -10 to
// 50.
Axis axis_with_step(double low, double high, double step, double first_pixel, double last_pixel,
                    const Unit& unit) {
  return {std::floor(low / step) * step,
          std::ceil(high / step) * step,
          step,
          first_pixel,
          last_pixel,
          unit};
}

// A range whose span can carry ticks: finite, not empty.
void usable_range(double& low, double& high) {
  if (!std::isfinite(low) || !std::isfinite(high)) low = 0, high = 1;
  // Keeps high - low from overflowing to infinity.
  low = std::clamp(low, -1e300, 1e300);
  high = std::clamp(high, -1e300, 1e300);
  if (high - low <= std::max(std::fabs(low), std::fabs(high)) * 1e-9 || !(high > low)) {
    // Widens an empty range by a tenth of its value, or by 1 around zero: 5 to 5 becomes 4.5 to
    // 5.5, and 0 to 0 becomes -1 to 1.
    double pad = std::fabs(low) > 0 ? std::fabs(low) * 0.1 : 1;
    low -= pad;
    high += pad;
  }
}

}  // namespace

double round_step(double raw) {
  double power = std::pow(10, std::floor(std::log10(raw)));
  for (double m : {1.0, 2.0, 5.0, 10.0})
    if (m * power >= raw * (1 - 1e-9)) return m * power;
  return 10 * power;
}

Unit unit_for(double largest, const char* base) {
  largest = std::fabs(largest);
  std::string b = base;
  if (!std::isfinite(largest) || largest >= 1) return {b, 1};
  if (largest >= 1e-3) return {"m" + b, 1e3};
  if (largest > 0) return {"\u00b5" + b, 1e6};
  return {b, 1};
}

int Axis::ticks() const {
  // The range is a whole number of steps up to rounding error, hence lround. The cap bounds the
  // loops over the ticks.
  return std::min(40, static_cast<int>(std::lround((high - low) / step)));
}

std::string Axis::label(int i) const {
  double value = tick(i) * unit.scale, scaled_step = step * unit.scale;
  if (!std::isfinite(value) || !std::isfinite(scaled_step)) return "";
  // Adding up steps can leave a tiny residue where zero is meant, which would otherwise print as a
  // negative zero.
  if (std::fabs(value) < scaled_step * 1e-6) value = 0;
  char text[64];
  char* end;
  double magnitude = std::max(std::fabs(value), scaled_step);
  if (magnitude >= 1e6 || scaled_step < 1e-5) {
    end = std::to_chars(text, text + sizeof text, value, std::chars_format::scientific, 2).ptr;
  } else {
    // Just enough decimals to tell neighbouring ticks apart: a step of 0.05 gives 2, a step of 20
    // gives 0. The 1e-9 absorbs a logarithm that falls slightly short of a whole number and would
    // add a digit.
    int decimals = std::max(0, static_cast<int>(-std::floor(std::log10(scaled_step) + 1e-9)));
    end = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals).ptr;
  }
  std::string s(text, end);
  if (!s.empty() && s[0] == '-') s.replace(0, 1, "\u2212");
  return s;
}

Axis nice_axis(double low, double high, double first_pixel, double last_pixel, const Unit& unit,
               double spacing) {
  usable_range(low, high);
  double length = std::fabs(last_pixel - first_pixel);
  // At most 8 intervals are aimed at: 440 pixels at a spacing of 40 would allow 11, so 0 to 350 is
  // divided by 8, and 43.75 rounds up to steps of 50.
  double intervals = std::clamp(length / spacing, 1.0, 8.0);
  return axis_with_step(low, high, round_step((high - low) / intervals), first_pixel, last_pixel,
                        unit);
}

Axis nice_horizontal_axis(double low, double high, double first_pixel, double last_pixel,
                          const Unit& unit, double font_size) {
  usable_range(low, high);
  Axis axis = nice_axis(low, high, first_pixel, last_pixel, unit);
  // Wider steps until the widest label fits between its neighbours.
  for (int tries = 0; tries < 8; ++tries) {
    double widest = 0;
    for (int i = 0; i <= axis.ticks(); ++i)
      widest = std::max(widest, text_width(axis.label(i), font_size));
    double spacing = std::fabs(axis.at(axis.tick(1)) - axis.at(axis.tick(0)));
    if (spacing >= widest + font_size) break;
    // One percent more pushes round_step to the next step of the series, 50 to 100 for example.
    // Starting again from the data range avoids widening an already widened one.
    axis = axis_with_step(low, high, round_step(axis.step * 1.01), first_pixel, last_pixel, unit);
  }
  return axis;
}

}  // namespace kestrin
