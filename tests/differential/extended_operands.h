// SPDX-License-Identifier: MIT
// Operands for the differential tests of the software extended backend:
// finite extended values (normal, denormal, zeros of both signs), drawn to
// reach the cases where an implementation goes wrong rather than uniformly:
// exact ties from short significands, cancellation at every exponent
// distance, carries into the next binade, results at the edges of the
// range, and for the stores the edges of single and double.
#pragma once

#include <bit>
#include <cstdint>
#include <limits>
#include <random>
#include <utility>

#include "console/numbers/soft_extended.h"

namespace kestrin::testing {

class ExtendedOperands {
 public:
  explicit ExtendedOperands(std::uint64_t seed) : rng_(seed) {}

  std::uint64_t bits() { return rng_(); }
  int uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
  bool chance(int percent) { return uniform(0, 99) < percent; }

  // A significand with its leading bit set.
  std::uint64_t significand() {
    constexpr std::uint64_t lead = std::uint64_t{1} << 63;
    switch (uniform(0, 5)) {
      case 0: {  // short: ties and exact results
        const int length = uniform(1, 64);
        return lead | (length == 64 ? bits() : (bits() >> (64 - length)) << (64 - length));
      }
      case 1:  // all ones, minus a little: carries into the next binade
        return ~std::uint64_t{0} - (bits() >> uniform(40, 63));
      case 2:  // a lone low bit pattern under a short head
        return lead | (bits() >> uniform(56, 63) << 56) | (bits() >> uniform(52, 63));
      default:
        return lead | bits();
    }
  }

  // A biased exponent, often near the ends of the range or near 1.
  int exponent() {
    switch (uniform(0, 5)) {
      case 0:
        return uniform(0, 80);
      case 1:
        return uniform(32766 - 80, 32766);
      case 2:
        return uniform(soft::kBias - 80, soft::kBias + 80);
      default:
        return uniform(0, 32766);
    }
  }

  // The value with these parts; exponent 0 makes it a denormal (or a zero).
  static SoftExtended make(bool negative, int exponent, std::uint64_t significand) {
    constexpr std::uint64_t lead = std::uint64_t{1} << 63;
    if (exponent <= 0) return soft::pack(negative, 0, significand & ~lead);
    return soft::pack(negative, exponent, significand | lead);
  }

  SoftExtended any() {
    if (chance(3)) return soft::pack(chance(50), 0, 0);
    return make(chance(50), exponent(), significand());
  }

  // a and b for a sum or difference: b a distance 0-70 below a (sometimes
  // anywhere), with either sign, or a close to b for cancellation.
  std::pair<SoftExtended, SoftExtended> sum_operands() {
    const SoftExtended a = any();
    const int ea = soft::exponent_of(a);
    std::uint64_t sb = significand();
    if (chance(20)) sb = a.significand ^ (bits() >> uniform(1, 63));  // near a: cancellation
    if (chance(5)) sb = a.significand;
    int eb = chance(85) ? ea - uniform(0, 70) : exponent();
    if (eb < 0) eb = 0;
    SoftExtended b = make(chance(50), eb, sb);
    if (chance(3)) b = soft::pack(chance(50), 0, 0);
    return chance(50) ? std::pair{a, b} : std::pair{b, a};
  }

  // Products near the ends of the range, and short significands whose
  // product is exactly halfway between two extended values.
  std::pair<SoftExtended, SoftExtended> product_operands() {
    int ea = exponent(), eb = exponent();
    switch (uniform(0, 3)) {
      case 0:  // the product's exponent near the top
        eb = 32766 + soft::kBias - ea + uniform(-3, 3);
        break;
      case 1:  // near the bottom: denormal results
        eb = soft::kBias - ea + uniform(-70, 3);
        break;
      default:
        break;
    }
    if (eb < 0 || eb > 32766) eb = exponent();
    std::uint64_t sa = significand(), sb = significand();
    if (chance(30)) {  // 65 or 66 significant bits in the product: ties
      const int la = uniform(1, 64), lb = 66 - la - uniform(0, 1);
      sa = shortened(sa, la);
      sb = shortened(sb, lb < 1 ? 1 : (lb > 64 ? 64 : lb));
    }
    return {make(chance(50), ea, sa), make(chance(50), eb, sb)};
  }

  // Quotients near the ends of the range, exact quotients, zero divisors.
  std::pair<SoftExtended, SoftExtended> quotient_operands() {
    int ea = exponent(), eb = exponent();
    if (chance(25)) eb = ea - 32766 + soft::kBias + uniform(-3, 3);  // near the top
    if (chance(25)) eb = ea + soft::kBias + uniform(-3, 70);         // near the bottom
    if (eb < 0 || eb > 32766) eb = exponent();
    std::uint64_t sa = significand(), sb = significand();
    if (chance(20)) {  // a = b * q with a short q: an exact quotient
      sb = shortened(sb, uniform(1, 32));
      sa = shortened(sa, 1);
      std::uint64_t q = bits() >> uniform(33, 63);
      if (q == 0) q = 1;
      const soft::Wide p = soft::multiply_wide(sb, q);
      const int length =
          128 - (p.high != 0 ? std::countl_zero(p.high) : 64 + std::countl_zero(p.low));
      sa = length > 64 ? (p.high << (128 - length)) | (p.low >> (length - 64))
                       : p.low << (64 - length);
    }
    SoftExtended a = make(chance(50), ea, sa), b = make(chance(50), eb, sb);
    if (chance(4)) b = soft::pack(chance(50), 0, 0);
    if (chance(4)) a = soft::pack(chance(50), 0, 0);
    return {a, b};
  }

  // Values for the stores to single (24 bits, exponents -149..127) and to
  // double (53 bits, -1074..1023): at the edges of the range, as subnormals,
  // and with the bits that make rounding directly differ from rounding
  // through double.
  SoftExtended store_operand(bool single) {
    const int precision = single ? 24 : 53;
    const int min_exponent = single ? -126 : -1022, max_exponent = single ? 127 : 1023;
    int e = 0;  // unbiased
    switch (uniform(0, 3)) {
      case 0:
        e = min_exponent - uniform(-2, precision + 2);  // subnormal and lost
        break;
      case 1:
        e = max_exponent + uniform(-2, 1);  // overflow after rounding, or not
        break;
      case 2:
        e = uniform(min_exponent - 70, max_exponent + 70);
        break;
      default:
        e = uniform(-16444, 16383);
        break;
    }
    std::uint64_t s = significand();
    if (chance(40)) {
      // A half unit of the target's last place, then zeros or a few low bits:
      // exact ties, and for a single the values that through double would
      // become ties (a set bit below double's last place).
      const int last = 64 - precision;  // bits below the target's last place
      s = (s >> last << last) | (std::uint64_t{1} << (last - 1));
      if (chance(50)) s |= bits() >> uniform(single ? 54 : 60, 63);
      if (chance(30)) s = (s >> last << last) | ((std::uint64_t{1} << (last - 1)) - 1);
    }
    return make(chance(50), e + soft::kBias, s);
  }

  // Floor: integers, integers plus or minus the smallest step, halves,
  // values at and beyond 2^63, tiny values.
  SoftExtended floor_operand() {
    const int length = uniform(1, 64);
    const int e = soft::kBias + length - 1;
    std::uint64_t s = significand();
    switch (uniform(0, 5)) {
      case 0:  // an integer
        s = shortened(s, length);
        break;
      case 1:  // an integer plus or minus the smallest step
        s = shortened(s, length) + (chance(50) ? 1 : ~std::uint64_t{0});
        if ((s >> 63) == 0) s = ~std::uint64_t{0};
        break;
      case 2:  // a half
        s = shortened(s, length) | (length < 64 ? std::uint64_t{1} << (63 - length) : 0);
        break;
      case 3:  // at or beyond 2^63
        return make(chance(50), soft::kBias + 63 + uniform(0, 70), s);
      case 4:  // below one
        return make(chance(50), soft::kBias - uniform(1, 80), s);
      default:
        return any();
    }
    return make(chance(50), e, s);
  }

  std::int64_t int64() {
    constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    static constexpr std::int64_t kEdges[] = {0,
                                              1,
                                              -1,
                                              kMin,
                                              kMax,
                                              kMin + 1,
                                              kMax - 1,
                                              std::int64_t{1} << 53,
                                              -(std::int64_t{1} << 53) - 1};
    if (chance(10)) return kEdges[uniform(0, 8)];
    return static_cast<std::int64_t>(bits()) >> uniform(0, 63);
  }
  std::uint64_t uint64() {
    static constexpr std::uint64_t kEdges[] = {0, 1, ~std::uint64_t{0}, std::uint64_t{1} << 63,
                                               (std::uint64_t{1} << 63) - 1};
    if (chance(10)) return kEdges[uniform(0, 4)];
    return bits() >> uniform(0, 63);
  }
  // Finite floats and doubles of every kind, subnormals and zeros included.
  float single() {
    for (;;) {
      std::uint32_t b = static_cast<std::uint32_t>(bits());
      if (chance(20)) b &= 0x807FFFFFu;  // subnormal or zero
      if (chance(2)) b &= 0x80000000u;
      if ((b & 0x7F800000u) != 0x7F800000u) return std::bit_cast<float>(b);
    }
  }
  double double_value() {
    for (;;) {
      std::uint64_t b = bits();
      if (chance(20)) b &= 0x800FFFFFFFFFFFFFu;
      if (chance(2)) b &= 0x8000000000000000u;
      if ((b & 0x7FF0000000000000u) != 0x7FF0000000000000u) return std::bit_cast<double>(b);
    }
  }

 private:
  // The leading `length` bits of s (leading bit set).
  static std::uint64_t shortened(std::uint64_t s, int length) {
    if (length >= 64) return s | std::uint64_t{1} << 63;
    return (s >> (64 - length) << (64 - length)) | std::uint64_t{1} << 63;
  }

  std::mt19937_64 rng_;
};

}  // namespace kestrin::testing
