// SPDX-License-Identifier: MIT
// The software backend against the x87 itself, operation by operation: the
// result bit for bit (a NaN only as a NaN) and the invalid, division-by-zero
// and overflow flags. Built where long double is the x87 format. The counts
// scale with KESTRIN_RANDOM_SCALE (100 gives 10^8 cases per operation).
#include <gtest/gtest.h>

#include <cfenv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>

#include "console/numbers/soft_extended.h"
#include "console/numbers/x87_extended.h"
#include "differential/extended_operands.h"
#include "differential/tally.h"
#include "support/random_count.h"

namespace kestrin {
namespace {

using testing::ExtendedOperands;

// Operands are made as SoftExtended and turned into long double by native, so both sides start
// from the same bits. The software operation runs first; on_x87 then clears the status flags, runs
// the native one and reads the flags, which keeps anything done before out of the x87's faults.
// Results are compared by same_value, or by their bits when stored as float or double, and a Tally
// counts the cases. Floor, comparison and the exact conversions are compared by result alone.
long double native(SoftExtended x) {
  return from_bits({x.significand, x.sign_exponent}).value;
}

unsigned faults_from_status(int status) {
  // Maps the <cfenv> bits to the fault bits of the software backend, so that the two sets compare
  // with ==. Underflow and inexact are dropped.
  return (status & FE_INVALID ? kFaultInvalid : 0u) |
         (status & FE_DIVBYZERO ? kFaultDivisionByZero : 0u) |
         (status & FE_OVERFLOW ? kFaultOverflow : 0u);
}

// One x87 operation on volatile operands, between clearing and reading the
// status flags, so that it is neither folded nor moved.
template <class Result, class Operation>
Result on_x87(Operation operation, unsigned& faults) {
  // The order matters: flags are sticky, so any raised earlier would be counted as this
  // operation's.
  std::feclearexcept(FE_ALL_EXCEPT);
  // The volatile store makes the result take its final width before the flags are read. For float
  // and double that store is the rounding under test, and an overflow in it must show in the
  // status.
  volatile Result result = operation();
  faults = faults_from_status(std::fetestexcept(FE_ALL_EXCEPT));
  return result;
}

std::string show(SoftExtended x) {
  char text[40];
  std::snprintf(text, sizeof text, "%04X:%016llX", x.sign_exponent,
                static_cast<unsigned long long>(x.significand));
  return text;
}

// Each operation's cases against the x87.
struct X87Tally : testing::Tally {
  explicit X87Tally(const char* name) : testing::Tally(name, "the x87") {}
};

bool same_value(SoftExtended soft, long double x87) {
  // The x87 result is the reference: when it is a NaN, a software NaN with other bits also passes.
  if (std::isnan(x87)) return soft::is_nan(soft);
  // Comparing the two fields tells +0 from -0, which == on long double would not, and leaves out
  // the padding that follows the ten bytes in memory.
  const X87Bits bits = bits_of({x87});
  return bits.significand == soft.significand && bits.sign_exponent == soft.sign_exponent;
}

// The base count per operation, before scaling; the test's seed is fixed, so a difference can be
// met again at the same case.
const std::int64_t kCases = testing::random_count(1'000'000);

using Binary = SoftExtended (*)(SoftExtended, SoftExtended, unsigned&);

void check_binary(const char* name, Binary soft_operation, char op, std::uint64_t seed) {
  ExtendedOperands g(seed);
  X87Tally tally(name);
  for (std::int64_t i = 0; i < kCases; ++i) {
    std::pair<SoftExtended, SoftExtended> p;
    // Products and quotients draw from generators of their own; addition and subtraction share
    // one.
    if (op == '*')
      p = g.product_operands();
    else if (op == '/')
      p = g.quotient_operands();
    else
      p = g.sum_operands();
    const auto [a, b] = p;
    unsigned soft_faults = 0, x87_faults = 0;
    const SoftExtended soft = soft_operation(a, b, soft_faults);
    // The operands are built before on_x87 clears the flags. Being volatile, they are read inside
    // the lambda at run time, so the compiler cannot work out the result beforehand.
    volatile long double x = native(a), y = native(b);
    const long double x87 = on_x87<long double>(
        [&] {
          switch (op) {
            case '+':
              return x + y;
            case '-':
              return x - y;
            case '*':
              return x * y;
            // Division is the default, so an operator character not listed above would be checked
            // as a division.
            default:
              return x / y;
          }
        },
        x87_faults);
    tally.check(same_value(soft, x87) && soft_faults == x87_faults,
                show(a) + " " + op + " " + show(b) + ": soft " + show(soft) + " faults " +
                    std::to_string(soft_faults) + ", x87 " +
                    show({bits_of({x87}).significand, bits_of({x87}).sign_exponent}) + " faults " +
                    std::to_string(x87_faults));
  }
}

TEST(SoftExtendedX87, Add) {
  check_binary("add", soft::add, '+', 1);
}
TEST(SoftExtendedX87, Subtract) {
  check_binary("subtract", soft::subtract, '-', 2);
}
TEST(SoftExtendedX87, Multiply) {
  check_binary("multiply", soft::multiply, '*', 3);
}
TEST(SoftExtendedX87, Divide) {
  check_binary("divide", soft::divide, '/', 4);
}

TEST(SoftExtendedX87, Floor) {
  ExtendedOperands g(5);
  X87Tally tally("floor");
  for (std::int64_t i = 0; i < kCases; ++i) {
    const SoftExtended a = g.floor_operand();
    // std::floor is called outside on_x87, as no flags are compared here.
    tally.check(same_value(soft::floor(a), std::floor(native(a))), "floor " + show(a));
  }
}

TEST(SoftExtendedX87, Compare) {
  ExtendedOperands g(6);
  X87Tally tally("compare");
  for (std::int64_t i = 0; i < kCases; ++i) {
    auto [a, b] = g.sum_operands();
    // Equal operands are forced at times, as random pairs would seldom meet.
    if (g.chance(10)) b = a;
    // Flipping the sign bit gives pairs that differ in sign alone, such as a and -a after the line
    // above. For zeros these are +0 and -0, which must compare as equivalent although their bits
    // differ.
    if (g.chance(5)) b.sign_exponent ^= 0x8000;
    // The native <=> gives a std::partial_ordering, so the unordered result of a NaN is compared
    // as well.
    tally.check(soft::compare(a, b) == (native(a) <=> native(b)), show(a) + " <=> " + show(b));
  }
}

TEST(SoftExtendedX87, StoreToSingleAndDouble) {
  ExtendedOperands g(7);
  X87Tally single("round to single"), twice("round to double");
  for (std::int64_t i = 0; i < kCases; ++i) {
    const SoftExtended a = g.store_operand(true);
    unsigned soft_faults = 0, x87_faults = 0;
    const float soft = soft::to_single(a, soft_faults);
    volatile long double x = native(a);
    // The cast goes straight from the extended value to float. Passing through double would round
    // twice and could differ in the last bit.
    const float x87 = on_x87<float>([&] { return static_cast<float>(x); }, x87_faults);
    single.check(std::bit_cast<std::uint32_t>(soft) == std::bit_cast<std::uint32_t>(x87) &&
                     soft_faults == x87_faults,
                 "single " + show(a));

    const SoftExtended b = g.store_operand(false);
    // Both start again from zero, so that no fault of the single store counts in the double one.
    soft_faults = x87_faults = 0;
    const double soft_double = soft::to_double(b, soft_faults);
    volatile long double y = native(b);
    const double x87_double = on_x87<double>([&] { return static_cast<double>(y); }, x87_faults);
    twice.check(
        std::bit_cast<std::uint64_t>(soft_double) == std::bit_cast<std::uint64_t>(x87_double) &&
            soft_faults == x87_faults,
        "double " + show(b));
  }
}

TEST(SoftExtendedX87, ExactConversions) {
  ExtendedOperands g(8);
  X87Tally from_float("from float"), from_double("from double"), from_int64("from int64"),
      from_uint64("from uint64");
  for (std::int64_t i = 0; i < kCases; ++i) {
    const float f = g.single();
    // The 64-bit significand holds the 24 bits of a float, the 53 of a double and every 64-bit
    // integer, so none of these conversions rounds and the native cast serves as an exact
    // reference.
    from_float.check(same_value(soft::from_float(f), static_cast<long double>(f)),
                     std::to_string(f));
    const double d = g.double_value();
    from_double.check(same_value(soft::from_double(d), static_cast<long double>(d)),
                      std::to_string(d));
    const std::int64_t n = g.int64();
    from_int64.check(same_value(soft::from_int64(n), static_cast<long double>(n)),
                     std::to_string(n));
    // Values from 2^63 up need all 64 significand bits and lie beyond what the signed case above
    // can reach.
    const std::uint64_t u = g.uint64();
    from_uint64.check(same_value(soft::from_uint64(u), static_cast<long double>(u)),
                      std::to_string(u));
  }
}

}  // namespace
}  // namespace kestrin
