// SPDX-License-Identifier: MIT
// The powers of ten that number input and number text scale by, each the
// extended value nearest to the exact power (ties to even), held as
// significand and exponent so that both backends build the same constants.
// A test checks every entry against an exact rounding with big integers.
#pragma once

#include <cstdint>

#include "console/numbers/soft_extended.h"

namespace kestrin {

// value = significand * 2^(exponent - 63)
struct PowerOfTenParts {
  std::uint64_t significand;
  int exponent;
};

// kPowerOfTenParts[negative][group][digit - 1] is 10^(+-digit * 8^group): a
// scale is applied one octal digit at a time, so |scale| < 512 needs three
// groups; group 2 stops at 10^+-320, beyond what any double needs.
constexpr int kPowerGroups = 3;
constexpr int kPowerDigits[kPowerGroups] = {7, 7, 5};
inline constexpr PowerOfTenParts kPowerOfTenParts[2][kPowerGroups][7] = {
    {
        {{0xA000000000000000, 3},
         {0xC800000000000000, 6},
         {0xFA00000000000000, 9},
         {0x9C40000000000000, 13},
         {0xC350000000000000, 16},
         {0xF424000000000000, 19},
         {0x9896800000000000, 23}},
        {{0xBEBC200000000000, 26},
         {0x8E1BC9BF04000000, 53},
         {0xD3C21BCECCEDA100, 79},
         {0x9DC5ADA82B70B59E, 106},
         {0xEB194F8E1AE525FD, 132},
         {0xAF298D050E4395D7, 159},
         {0x82818F1281ED44A0, 186}},
        {{0xC2781F49FFCFA6D5, 212},
         {0x93BA47C980E98CE0, 425},
         {0xE070F78D3927556B, 637},
         {0xAA7EEBFB9DF9DE8E, 850},
         {0x81842F29F2CCE376, 1063}},
    },
    {
        {{0xCCCCCCCCCCCCCCCD, -4},
         {0xA3D70A3D70A3D70A, -7},
         {0x83126E978D4FDF3B, -10},
         {0xD1B71758E219652C, -14},
         {0xA7C5AC471B478423, -17},
         {0x8637BD05AF6C69B6, -20},
         {0xD6BF94D5E57A42BC, -24}},
        {{0xABCC77118461CEFD, -27},
         {0xE69594BEC44DE15B, -54},
         {0x9ABE14CD44753B53, -80},
         {0xCFB11EAD453994BA, -107},
         {0x8B61313BBABCE2C6, -133},
         {0xBB127C53B17EC159, -160},
         {0xFB158592BE068D2F, -187}},
        {{0xA87FEA27A539E9A5, -213},
         {0xDDD0467C64BCE4A1, -426},
         {0x91FF83775423CC06, -638},
         {0xC0314325637A193A, -851},
         {0xFD00B897478238D1, -1064}},
    },
};

// The table in a backend's type, built by the compiler.
template <class E>
struct PowerOfTenTable {
  E values[2][kPowerGroups][7];
};
template <class E>
constexpr PowerOfTenTable<E> make_power_of_ten_table() {
  PowerOfTenTable<E> table{};
  for (int negative = 0; negative < 2; ++negative)
    for (int group = 0; group < kPowerGroups; ++group)
      for (int digit = 1; digit <= kPowerDigits[group]; ++digit) {
        const PowerOfTenParts& p = kPowerOfTenParts[negative][group][digit - 1];
        table.values[negative][group][digit - 1] = E::from_parts(false, p.significand, p.exponent);
      }
  return table;
}
template <class E>
inline constexpr PowerOfTenTable<E> kPowerOfTenTable = make_power_of_ten_table<E>();

// 10^(+-digit * 8^group) for digit 1-7 (1-5 in group 2).
template <class E>
constexpr E power_of_ten(int group, int digit, bool negative) {
  return kPowerOfTenTable<E>.values[negative ? 1 : 0][group][digit - 1];
}

// x * 10^(+-magnitude) for magnitude < 512 (group 2 digit at most 5): one
// product per non-zero octal digit, from the lowest, each rounded once.
template <class E>
E scale_by_power_of_ten(E x, unsigned magnitude, bool negative) {
  for (int group = 0; group < kPowerGroups; ++group, magnitude >>= 3) {
    const int digit = static_cast<int>(magnitude & 7);
    if (digit != 0) x = x * power_of_ten<E>(group, digit, negative);
  }
  return x;
}

// The same for the software backend. The factors together are at most
// 10^383 < 2^1273 either way, so for a normal x at least 1800 binary places
// inside the range every partial product is normal and finite, and the
// products need none of the general multiply's checks; else the general way.
inline SoftExtended scale_by_power_of_ten(SoftExtended x, unsigned magnitude, bool negative) {
  constexpr int kMargin = 1800;
  const int exponent = soft::exponent_of(x);
  if (exponent < kMargin || exponent > soft::kMaxExponent - kMargin ||
      (x.significand & soft::kLeadingBit) == 0) {
    return scale_by_power_of_ten<SoftExtended>(x, magnitude, negative);
  }
  for (int group = 0; group < kPowerGroups; ++group, magnitude >>= 3) {
    const int digit = static_cast<int>(magnitude & 7);
    if (digit != 0)
      x = soft::multiply_in_range(x, power_of_ten<SoftExtended>(group, digit, negative));
  }
  return x;
}

}  // namespace kestrin
