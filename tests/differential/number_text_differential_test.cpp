// SPDX-License-Identifier: MIT
// The number text against the exact reference, value by value: random bit
// patterns of each kind, every decimal exponent of each kind's range, the
// neighbours of every power of ten (where the scaling carries into the next
// decade), the limits and the subnormals, and decimal values whose digit
// beyond the kind's limit is a 5.
#include <gtest/gtest.h>

#include <bit>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <limits>
#include <random>
#include <string>

#include "console/numbers/extended.h"
#include "console/numbers/number_text.h"
#include "differential/number_text_reference.h"
#include "support/random_count.h"
#if KESTRIN_EXTENDED_IS_X87
#include "console/numbers/x87_extended.h"
#endif

namespace kestrin {
namespace {

// One instance serves one number kind for a whole test: check() tallies a value at a time, and
// report() must come last, because failed estimate or fraction conditions are only counted until
// then.
class Differential {
 public:
  explicit Differential(NumberKind kind) : kind_(kind) {}

  // A single goes through the same path as the double it widens to exactly.
  void check(float value) { check(static_cast<double>(value)); }

  // Compares at two levels. The text depends on the kind, while the digits, scale and sign come
  // from the double alone, so a wrong digit that rounding would hide in the text still counts.
  void check(double value) {
    ++compared_;
    const reference::Digits expected_digits = reference::decimal_digits(value);
    // These two flags describe the reference's own intermediate steps, so they are tallied before
    // the comparison and count even when both sides agree.
    if (!expected_digits.estimate_ok) ++bad_estimates_;
    if (!expected_digits.fraction_ok) ++bad_fractions_;
    const std::string expected =
        reference::number_text(value, kind_ == NumberKind::single_precision);
    const std::string actual(number_text(value, kind_).view());
    const DecimalDigits digits = decimal_digits(value);
    auto matches = [&](const DecimalDigits& d) {
      // For infinity and NaN the reference leaves its digits empty and only a zero count is
      // required here; telling the two apart, and their sign, is left to the text comparison.
      return expected_digits.special
                 ? d.count == 0
                 : std::string(d.digits, d.count) == expected_digits.digits &&
                       d.scale == expected_digits.scale && d.sign == expected_digits.sign;
    };
    // Both backends, whichever Extended is.
    bool digits_match = matches(digits) && matches(decimal_digits_in<SoftExtended>(value));
#if KESTRIN_EXTENDED_IS_X87
    digits_match = digits_match && matches(decimal_digits_in<X87Extended>(value));
#endif
    if (actual == expected && digits_match) return;
    // The increment comes first, so mismatches past the twentieth are still counted, just not
    // printed. A value wrong in both text and digits counts once.
    if (++mismatches_ <= 20) {
      // The hexadecimal forms identify the value exactly; std::dec must come before the scales,
      // which would otherwise print in hexadecimal too.
      ADD_FAILURE() << std::hexfloat << value << " (bits " << std::hex
                    << std::bit_cast<std::uint64_t>(value) << std::dec << "): got \"" << actual
                    << "\" digits " << std::string(digits.digits, digits.count) << " scale "
                    << digits.scale << ", reference \"" << expected << "\" digits "
                    << expected_digits.digits << " scale " << expected_digits.scale;
    }
  }

  void report(const char* name, std::chrono::steady_clock::duration elapsed) const {
    const double seconds = std::chrono::duration<double>(elapsed).count();
    std::cout << name << ": " << compared_ << " values compared in " << seconds << " s, "
              << mismatches_ << " mismatches\n";
    EXPECT_EQ(mismatches_, 0u);
    // The reference can raise its exponent by one after scaling but never lower it, so an estimate
    // is accepted only if it is exact or one too small.
    EXPECT_EQ(bad_estimates_, 0u) << "decimal exponent estimate off by more than one";
    // A fraction below 0.1 would give a leading zero digit, and one of 1 or more would not fit in
    // the first digit.
    EXPECT_EQ(bad_fractions_, 0u) << "scaled fraction outside [0.1, 1)";
  }

 private:
  NumberKind kind_;
  std::uint64_t compared_ = 0;
  std::uint64_t mismatches_ = 0;
  std::uint64_t bad_estimates_ = 0;
  std::uint64_t bad_fractions_ = 0;
};

const std::int64_t kRandomValues = testing::random_count(1'000'000);

// The text "<digits>e<exponent>", for the library's decimal-to-binary conversion.
std::string decimal(std::uint64_t digits, int exponent) {
  // Large enough for the longest case: 20 digits, the letter, an 11-character exponent and the
  // terminator make 33.
  char text[48];
  std::snprintf(text, sizeof text, "%llue%d", static_cast<unsigned long long>(digits), exponent);
  return text;
}

TEST(NumberTextDifferential, Doubles) {
  const auto start = std::chrono::steady_clock::now();
  Differential check(NumberKind::double_precision);
  std::mt19937_64 random(0x5eed0001);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  // Every call draws from the shared engine, so adding, removing or reordering calls changes all
  // values generated after them, even with the fixed seed.
  auto sign = [&](double v) { return random() & 1 ? -v : v; };

  // Random bit patterns: every binary exponent about equally often.
  for (std::int64_t i = 0; i < kRandomValues;) {
    const double value = std::bit_cast<double>(random());
    if (!std::isfinite(value)) continue;
    check.check(value);
    ++i;
  }
  // Every decimal exponent, with the neighbours of each power of ten.
  for (int m = -323; m <= 308; ++m) {
    const double power = std::strtod(decimal(1, m).c_str(), nullptr);
    double below = power, above = power;
    for (int i = 0; i < 16; ++i) {
      // Near 1E-323, which is two subnormal steps from zero, this reaches zero and stays there, so
      // zero is compared as well, with either sign.
      below = std::nextafter(below, 0.0);
      above = std::nextafter(above, std::numeric_limits<double>::infinity());
      check.check(sign(below));
      if (std::isfinite(above)) check.check(sign(above));
    }
    check.check(power);
    for (int i = 0; i < 100; ++i) {
      // Spreads values over the decade below the power: for m = 3, from 100 up to 1000. Among the
      // smallest subnormals the product can round to zero, which is skipped.
      const double value = power * (0.1 + 0.9 * unit(random));
      if (value != 0) check.check(sign(value));
    }
  }
  // The limits and the subnormals.
  const double limits[] = {std::numeric_limits<double>::max(), std::numeric_limits<double>::min(),
                           std::numeric_limits<double>::denorm_min()};
  for (double limit : limits) {
    double down = limit, up = limit;
    for (int i = 0; i < 1000; ++i) {
      check.check(down);
      // Walking up with the sign flipped means the first pass compares the limit itself under both
      // signs.
      check.check(-up);
      down = std::nextafter(down, 0.0);
      up = std::nextafter(up, std::numeric_limits<double>::infinity());
      if (down == 0 || std::isinf(up)) break;
    }
  }
  for (std::int64_t i = 0; i < testing::random_count(100'000); ++i) {
    // Shifts of 12 to 63 leave at most 52 down to 1 bits, so the exponent field stays zero and
    // small subnormals come up as often as large ones.
    const std::uint64_t fraction = random() >> (12 + random() % 52);
    if (fraction != 0) check.check(sign(std::bit_cast<double>(fraction)));
  }
  // Sixteen-digit decimals ending in 5: the rounding to 15 digits decides on
  // that 5, after the bias has or has not carried into it.
  std::uniform_int_distribution<std::uint64_t> sixteen(100'000'000'000'000, 999'999'999'999'999);
  // Keeps the values between about 1E-305 and 1E+306, so they are normal doubles and need no check
  // for zero or infinity.
  std::uniform_int_distribution<int> exponent(-320, 290);
  for (std::int64_t i = 0; i < testing::random_count(200'000); ++i) {
    const std::string text = decimal(sixteen(random) * 10 + 5, exponent(random));
    check.check(sign(std::strtod(text.c_str(), nullptr)));
  }
  check.report("double", std::chrono::steady_clock::now() - start);
}

TEST(NumberTextDifferential, Singles) {
  const auto start = std::chrono::steady_clock::now();
  Differential check(NumberKind::single_precision);
  std::mt19937_64 random(0x5eed0002);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  auto sign = [&](float v) { return random() & 1 ? -v : v; };
  const float infinity = std::numeric_limits<float>::infinity();

  for (std::int64_t i = 0; i < kRandomValues;) {
    // Uses the low 32 bits of each draw as a single's pattern.
    const float value = std::bit_cast<float>(static_cast<std::uint32_t>(random()));
    if (!std::isfinite(value)) continue;
    check.check(value);
    ++i;
  }
  // 1E-45 rounds to the smallest subnormal single, and 1E+38 is the last power of ten below the
  // single limit.
  for (int m = -45; m <= 38; ++m) {
    const float power = std::strtof(decimal(1, m).c_str(), nullptr);
    float below = power, above = power;
    for (int i = 0; i < 64; ++i) {
      below = std::nextafter(below, 0.0f);
      above = std::nextafter(above, infinity);
      // From the smallest power the first step down is already zero, while the upward walk still
      // has all its steps to make.
      if (below != 0) check.check(sign(below));
      if (std::isfinite(above)) check.check(sign(above));
    }
    check.check(power);
    for (int i = 0; i < 1000; ++i) {
      const float value = power * (0.1f + 0.9f * unit(random));
      if (value != 0 && std::isfinite(value)) check.check(sign(value));
    }
  }
  const float limits[] = {std::numeric_limits<float>::max(), std::numeric_limits<float>::min(),
                          std::numeric_limits<float>::denorm_min()};
  for (float limit : limits) {
    float down = limit, up = limit;
    for (int i = 0; i < 1000; ++i) {
      check.check(down);
      check.check(-up);
      down = std::nextafter(down, 0.0f);
      up = std::nextafter(up, infinity);
      if (down == 0 || std::isinf(up)) break;
    }
  }
  for (std::int64_t i = 0; i < testing::random_count(100'000); ++i) {
    // The same scheme for the 23 fraction bits of a single: shifts of 41 to 63 leave at most 23
    // down to 1 bits.
    const std::uint32_t fraction = static_cast<std::uint32_t>(random() >> (41 + random() % 23));
    if (fraction != 0) check.check(sign(std::bit_cast<float>(fraction)));
  }
  // Eight-digit decimals ending in 5, rounded to the nearest single.
  std::uniform_int_distribution<std::uint32_t> seven(1'000'000, 9'999'999);
  std::uniform_int_distribution<int> exponent(-45, 30);
  for (std::int64_t i = 0; i < testing::random_count(100'000); ++i) {
    const std::string text = decimal(seven(random) * 10 + 5, exponent(random));
    const float value = std::strtof(text.c_str(), nullptr);
    if (value != 0 && std::isfinite(value)) check.check(sign(value));
  }
  check.report("single", std::chrono::steady_clock::now() - start);
}

}  // namespace
}  // namespace kestrin
