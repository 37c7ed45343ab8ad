// SPDX-License-Identifier: MIT
// Every entry of the shared table of powers of ten is the extended value
// nearest to the exact power, proven with big integers, and both backends
// build it with the same bits; the software backend's shortcut for scaling
// gives the bits of the general products.
#include "console/numbers/powers_of_ten.h"

#include <gtest/gtest.h>

#include <random>

#include "console/numbers/extended.h"
#include "differential/number_input_reference.h"
#if KESTRIN_EXTENDED_IS_X87
#include "console/numbers/x87_extended.h"
#endif

namespace kestrin {
namespace {

std::uint64_t to_uint64(const mpz_class& m) {  // unsigned long may have 32 bits
  const mpz_class high = m >> 32, low = m & 0xFFFFFFFFu;
  return std::uint64_t{high.get_ui()} << 32 | low.get_ui();
}

TEST(PowersOfTen, EachEntryIsTheNearestExtendedValue) {
  int checked = 0;
  for (int group = 0, weight = 1; group < kPowerGroups; ++group, weight *= 8)
    for (int digit = 1; digit <= kPowerDigits[group]; ++digit)
      for (bool negative : {false, true}) {
        const int n = (negative ? -1 : 1) * digit * weight;
        reference::Binary exact = reference::extended_power_of_ten(n);
        const long length = reference::bit_length(exact.m);
        ASSERT_LE(length, 64) << "10^" << n;
        exact.m <<= static_cast<mp_bitcnt_t>(64 - length);
        exact.e -= 64 - length;
        const PowerOfTenParts& entry = kPowerOfTenParts[negative][group][digit - 1];
        EXPECT_EQ(entry.significand, to_uint64(exact.m)) << "10^" << n;
        EXPECT_EQ(entry.exponent, exact.e + 63) << "10^" << n;

        const SoftExtended soft = power_of_ten<SoftExtended>(group, digit, negative);
        EXPECT_EQ(soft.significand, entry.significand) << "10^" << n;
        EXPECT_EQ(soft.sign_exponent, entry.exponent + 16383) << "10^" << n;
#if KESTRIN_EXTENDED_IS_X87
        const X87Bits x87 = bits_of(power_of_ten<X87Extended>(group, digit, negative));
        EXPECT_EQ(x87.significand, entry.significand) << "10^" << n;
        EXPECT_EQ(x87.sign_exponent, entry.exponent + 16383) << "10^" << n;
#endif
        ++checked;
      }
  EXPECT_EQ(checked, 38);
}

// The software backend's own chain of products against the general multiply,
// for every scale, with values at both ends of the range it takes that way
// (where the products come nearest to the format's limits) and between, and
// significands short enough for exact ties.
TEST(PowersOfTen, SoftScalingAgreesWithTheGeneralProducts) {
  std::mt19937_64 random(11);
  const int exponents[] = {1800, 1801, 16383, 16446, 32767 - 1800};
  for (unsigned magnitude = 0; magnitude < 384; ++magnitude)  // every scale the table has
    for (bool negative : {false, true})
      for (int i = 0; i < 12; ++i) {
        const int exponent = i < 5 ? exponents[i] : 1800 + static_cast<int>(random() % 29167);
        std::uint64_t significand = random() | (std::uint64_t{1} << 63);
        if (i % 3 == 0) significand &= ~std::uint64_t{0} << (random() % 64);
        const SoftExtended x{significand, static_cast<std::uint16_t>(exponent | (i % 2) << 15)};
        const SoftExtended fast = scale_by_power_of_ten(x, magnitude, negative);
        const SoftExtended general = scale_by_power_of_ten<SoftExtended>(x, magnitude, negative);
        ASSERT_EQ(fast.sign_exponent, general.sign_exponent) << magnitude << " " << exponent;
        ASSERT_EQ(fast.significand, general.significand) << magnitude << " " << exponent;
      }
}

}  // namespace
}  // namespace kestrin
