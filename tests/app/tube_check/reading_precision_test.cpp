// SPDX-License-Identifier: MIT
#include "app/tube_check/reading_precision.h"

#include <gtest/gtest.h>

#include "app/tube_check/tube_points.h"
#include "app/tube_check/warning_numbers.h"

namespace kestrin {
namespace {

TEST(ReadingPrecision, EachValueIsReadToItsLineAndItsOwnDigits) {
  struct Case {
    double values[kPoints];
    double steps[kPoints];
  } cases[] = {
      // Halves below 20 V, whole volts above: each value its own step.
      {{-3.5, 53, 101, 143, 182, 219, 254, 286}, {.5, 1, 1, 1, 1, 1, 1, 1}},
      // Read to a tenth: -1.0 comes back as -1 and is still a tenth.
      {{-2.4, -2, -1.7, -1.5, -1.3, -1.1, -.9, -.7}, {.1, .1, .1, .1, .1, .1, .1, .1}},
      // Halves and whole volts, half of each: the whole ones may be read to a volt.
      {{-52.5, -42, -34.5, -27, -20.5, -14.5, -9, -3}, {.5, 1, .5, 1, .5, .5, 1, 1}},
      {{-52.5, -42.5, -34.5, -27, -20.5, -14.5, -9, -3}, {.5, .5, .5, .5, .5, .5, .5, .5}},
      {{-52, -42, -34, -27, -20, -14, -9, -3}, {1, 1, 1, 1, 1, 1, 1, 1}},
  };
  for (const Case& c : cases) {
    double steps[kPoints];
    reading_steps(c.values, steps);
    for (int j = 0; j < kPoints; ++j) EXPECT_DOUBLE_EQ(steps[j], c.steps[j]) << j;
  }
  EXPECT_DOUBLE_EQ(last_decimal(45), 1);
  EXPECT_DOUBLE_EQ(last_decimal(-4.5), .1);
  EXPECT_DOUBLE_EQ(last_decimal(.0027), .0001);
}

TEST(ReadingPrecision, TypedValuesAreSearchedBothWays) {
  struct Case {
    double read_back, slack, typed;
  } cases[] = {
      {-.89995, 2e-4, -.9},                          // a hair above what was typed
      {-78.99995, 2e-4, -79}, {-.90004, 2e-4, -.9},  // floored below it
      {.0026, 1.1e-4, .0026},                        // no shorter value within reach
      {-.00015, 2.1e-4, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(typed_value(c.read_back, c.slack), c.typed) << c.read_back;
}

TEST(ReadingPrecision, WarningNumbersHaveNoExponentAndNoNoise) {
  struct Case {
    double value;
    int decimals;
    const char* text;
  } cases[] = {
      {-1.0000000000332e-4, 4, "-.0001"}, {187.6, 1, "187.6"}, {-.9, 4, "-.9"},
      {-78.99999999, 4, "-79"},           {1e-9, 4, "0"},      {1500, 1, "1500"},
  };
  for (const Case& c : cases) EXPECT_EQ(plain_number(c.value, c.decimals), c.text);
}

}  // namespace
}  // namespace kestrin
