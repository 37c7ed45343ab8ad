// SPDX-License-Identifier: MIT
// The software backend on its own: cases whose bits are known by hand, and
// the portable 128-bit helpers against the compiler's (where it has them).
// The differential tests against the x87 and MPFR cover the rest.
#include "console/numbers/soft_extended.h"

#include <gtest/gtest.h>

#include <bit>
#include <random>

namespace kestrin {
namespace {

constexpr std::uint64_t kLead = std::uint64_t{1} << 63;

SoftExtended value(int sign_exponent, std::uint64_t significand) {
  return {significand, static_cast<std::uint16_t>(sign_exponent)};
}
const SoftExtended kOne = value(0x3FFF, kLead);
const SoftExtended kThree = value(0x4000, 0xC000000000000000);
const SoftExtended kZero = value(0, 0), kMinusZero = value(0x8000, 0);
const SoftExtended kLargest = value(0x7FFE, ~std::uint64_t{0});
const SoftExtended kSmallest = value(0, 1);  // 2^-16445
const SoftExtended kInfinity = value(0x7FFF, kLead);

struct Case {
  const char* what;
  SoftExtended result;
  unsigned faults;
  SoftExtended expected;
  unsigned expected_faults;
};

void expect_cases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    EXPECT_EQ(c.result.sign_exponent, c.expected.sign_exponent) << c.what;
    EXPECT_EQ(c.result.significand, c.expected.significand) << c.what;
    EXPECT_EQ(c.faults, c.expected_faults) << c.what;
  }
}

TEST(SoftExtended, ArithmeticCases) {
  std::vector<Case> cases;
  auto add = [&](const char* what, auto op, SoftExtended a, SoftExtended b, SoftExtended expected,
                 unsigned expected_faults = 0) {
    unsigned faults = 0;
    const SoftExtended r = op(a, b, faults);
    cases.push_back({what, r, faults, expected, expected_faults});
  };
  add("1/3 rounds up", soft::divide, kOne, kThree, value(0x3FFD, 0xAAAAAAAAAAAAAAAB));
  add("-0 + -0", soft::add, kMinusZero, kMinusZero, kMinusZero);
  add("x - x is +0", soft::subtract, kThree, kThree, kZero);
  add("(-0) * 3", soft::multiply, kMinusZero, kThree, kMinusZero);
  add("1 + 2^-64: a tie, to even", soft::add, kOne, value(0x3FBF, kLead), kOne);
  add("1 + 3 * 2^-65: above the tie", soft::add, kOne, value(0x3FBF, 0xC000000000000000),
      value(0x3FFF, kLead | 1));
  add("1 - 2^-65: a tie, to even 1", soft::subtract, kOne, value(0x3FBE, kLead), kOne);
  add("1 - 2^-64 reaches below the binade", soft::subtract, kOne, value(0x3FBF, kLead),
      value(0x3FFE, ~std::uint64_t{0}));
  add("largest * 3 overflows", soft::multiply, kLargest, kThree, kInfinity, kFaultOverflow);
  add("smallest / 3 rounds to zero", soft::divide, kSmallest, kThree, kZero);
  add("smallest * 1.5 ties up to even 2", soft::multiply, kSmallest,
      value(0x3FFF, 0xC000000000000000), value(0, 2));
  add("2^-16382 / 2 is a denormal", soft::divide, value(1, kLead), value(0x4000, kLead),
      value(0, kLead >> 1));
  add("3 / -0", soft::divide, kThree, kMinusZero, value(0xFFFF, kLead), kFaultDivisionByZero);
  add("largest + largest overflows", soft::add, kLargest, kLargest, kInfinity, kFaultOverflow);
  expect_cases(cases);

  unsigned faults = 0;
  EXPECT_TRUE(soft::is_nan(soft::divide(kZero, kZero, faults)));
  EXPECT_EQ(faults, kFaultInvalid) << "0/0 is invalid only";
}

TEST(SoftExtended, FloorCases) {
  struct Row {
    SoftExtended x, expected;
  } rows[] = {
      {value(0xBFFE, kLead), value(0xBFFF, kLead)},  // -0.5 -> -1
      {value(0x3FFE, kLead), kZero},                 // 0.5 -> +0
      {kMinusZero, kMinusZero},
      {value(0x8000, 1), value(0xBFFF, kLead)},                                // -denormal -> -1
      {value(0xC000, 0xFFFFFFFFFFFFFFFF >> 1 | kLead), value(0xC001, kLead)},  // -3.99.. -> -4
      {value(0x403E, 0xFFFFFFFFFFFFFFFF), value(0x403E, 0xFFFFFFFFFFFFFFFF)},  // >= 2^63
  };
  for (const Row& r : rows) {
    const SoftExtended got = soft::floor(r.x);
    EXPECT_EQ(got.sign_exponent, r.expected.sign_exponent) << r.x.sign_exponent;
    EXPECT_EQ(got.significand, r.expected.significand) << r.x.sign_exponent;
  }
}

TEST(SoftExtended, StoresAndConversions) {
  unsigned faults = 0;
  // 2^-150 is half the smallest single: a tie, to even zero; a little more rounds up.
  EXPECT_EQ(std::bit_cast<std::uint32_t>(soft::to_single(value(0x3F69, kLead), faults)), 0u);
  EXPECT_EQ(std::bit_cast<std::uint32_t>(soft::to_single(value(0x3F69, kLead | 1), faults)), 1u);
  // Just below 1.5 * 2^-149 rounds down directly, though through double it
  // would be the tie 1.5 * 2^-149 and go up to 2.
  EXPECT_EQ(
      std::bit_cast<std::uint32_t>(soft::to_single(value(0x3F6A, 0xBFFFFFFFFFFFFFFF), faults)), 1u);
  EXPECT_EQ(faults, 0u);
  EXPECT_TRUE(std::isinf(soft::to_double(kLargest, faults)));
  EXPECT_EQ(faults, kFaultOverflow);
  faults = 0;
  // The largest double plus less than half its step stays the largest double.
  EXPECT_EQ(soft::to_double(value(0x43FE, 0xFFFFFFFFFFFFFBFF), faults), 0x1.fffffffffffffp1023);
  EXPECT_EQ(faults, 0u);

  const SoftExtended minimum = soft::from_int64(INT64_MIN);
  EXPECT_EQ(minimum.sign_exponent, 0xC03E);
  EXPECT_EQ(minimum.significand, kLead);
  const SoftExtended tiny = soft::from_double(0x1p-1074);
  EXPECT_EQ(tiny.sign_exponent, 0x3BCD);
  EXPECT_EQ(tiny.significand, kLead);
  const ExtendedParts parts = decompose(kSmallest);
  EXPECT_EQ(parts.significand, kLead);
  EXPECT_EQ(parts.exponent, -16445);
  EXPECT_TRUE(soft::compare(kZero, kMinusZero) == 0);
  EXPECT_TRUE(soft::compare(kMinusZero, kSmallest) < 0);
  EXPECT_TRUE(soft::compare(-kThree, -kOne) < 0);
}

// The shortcut for products known to stay normal against the general
// multiply, with short significands for exact ties and products that round
// up into the next binade.
TEST(SoftExtended, MultiplyInRangeIsMultiply) {
  std::mt19937_64 random(3);
  for (int i = 0; i < 200000; ++i) {
    auto operand = [&] {
      std::uint64_t significand = random() | kLead;
      if (i % 4 == 0) significand &= ~std::uint64_t{0} << (random() % 64);
      if (i % 4 == 1) significand |= ~std::uint64_t{0} >> (random() % 64);
      return value(static_cast<int>(8192 + random() % 16384) | static_cast<int>(random() & 0x8000),
                   significand);
    };
    const SoftExtended a = operand(), b = operand();
    unsigned faults = 0;
    const SoftExtended general = soft::multiply(a, b, faults);
    const SoftExtended shortcut = soft::multiply_in_range(a, b);
    ASSERT_EQ(shortcut.sign_exponent, general.sign_exponent) << i;
    ASSERT_EQ(shortcut.significand, general.significand) << i;
  }
}

// The portable halves against the wide path (on processors without 128-bit
// integers both are the portable code, and the arithmetic tests use it).
TEST(SoftExtended, PortableWideArithmetic) {
  std::mt19937_64 random(42);
  const soft::Wide known = soft::multiply_wide_portable(~std::uint64_t{0}, ~std::uint64_t{0});
  EXPECT_EQ(known.high, ~std::uint64_t{0} - 1);
  EXPECT_EQ(known.low, 1u);
  for (int i = 0; i < 200000; ++i) {
    const std::uint64_t a = random() >> (i % 64), b = random() >> (i / 64 % 64);
    const soft::Wide p = soft::multiply_wide_portable(a, b), q = soft::multiply_wide(a, b);
    ASSERT_EQ(p.high, q.high) << a << " * " << b;
    ASSERT_EQ(p.low, q.low) << a << " * " << b;
    std::uint64_t divisor = (random() >> (i % 64)) | 1;
    if (i % 2 == 1) divisor = ((random() >> (32 + i % 32)) | 1) << (32 + i % 31);  // short ones
    const soft::Wide dividend{random() % divisor, random()};
    const soft::QuotientRemainder d = soft::divide_wide_portable(dividend, divisor);
    const soft::QuotientRemainder e = soft::divide_wide(dividend, divisor);
    ASSERT_EQ(d.quotient, e.quotient) << dividend.high << ":" << dividend.low << " / " << divisor;
    ASSERT_EQ(d.remainder, e.remainder);
    if ((divisor & 0xFFFFFFFFu) == 0) {
      const soft::QuotientRemainder f = soft::divide_wide_short(dividend, divisor);
      ASSERT_EQ(f.quotient, e.quotient) << dividend.high << ":" << dividend.low << " / " << divisor;
      ASSERT_EQ(f.remainder, e.remainder);
    }
    // And the identity itself: quotient * divisor + remainder == dividend.
    const soft::Wide back = soft::multiply_wide_portable(d.quotient, divisor);
    const std::uint64_t low = back.low + d.remainder;
    ASSERT_EQ(low, dividend.low);
    ASSERT_EQ(back.high + (low < back.low ? 1 : 0), dividend.high);
    ASSERT_LT(d.remainder, divisor);
  }
}

}  // namespace
}  // namespace kestrin
