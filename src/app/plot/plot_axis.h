// SPDX-License-Identifier: MIT
// An axis of a plot: its range widened to whole ticks at 1, 2 or 5 times a
// power of ten, and the unit its labels are read in (A, mA or µA for a
// current), chosen so that the labels need few digits.
#pragma once

#include <string>

namespace kestrin {

struct Unit {
  std::string name;  // "mA"
  double scale;      // values are multiplied by it for the labels: 1000
};

// The unit of a quantity measured in `base` ("A", "V") whose values reach
// `largest` in magnitude: the base, or its milli or micro part.
Unit unit_for(double largest, const char* base);

// The next step of the 1, 2, 5 series at or above `raw` (> 0).
double round_step(double raw);

struct Axis {
  double low, high;  // data range, widened to whole ticks
  double step;
  double first_pixel, last_pixel;  // where low and high are drawn
  Unit unit;

  double at(double v) const {
    return first_pixel + (v - low) / (high - low) * (last_pixel - first_pixel);
  }
  int ticks() const;  // the intervals between ticks, at most 40
  double tick(int i) const { return low + i * step; }
  std::string label(int i) const;  // as shown, in the axis's unit
};

// An axis over the data range with ticks at least `spacing` pixels apart
// (six to ten of them where there is room).
Axis nice_axis(double low, double high, double first_pixel, double last_pixel, const Unit& unit,
               double spacing = 40);

// A horizontal axis whose labels, at `font_size`, do not touch each other.
Axis nice_horizontal_axis(double low, double high, double first_pixel, double last_pixel,
                          const Unit& unit, double font_size);

}  // namespace kestrin
