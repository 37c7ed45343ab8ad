// SPDX-License-Identifier: MIT
// The software extended-precision backend: the x87 extended format (an
// explicit 64-bit significand, a 15-bit exponent biased by 16383, gradual
// underflow) computed with integer arithmetic, for processors whose long
// double is another format. Every operation rounds its exact result once, to
// nearest even, exactly as the x87 does at 64-bit precision, so both
// backends give the same bits and the same faults.
//
// It is compiled into every build, so it is tested on every processor, also
// where Extended is the x87 format.
//
// One header, longer than the other files: the operations and their common
// path of round-and-pack are inline, so that the compiler can fold them into
// the curve computation and number conversion that call them in their inner
// loops; out of line, the software backend would cost a call per operation.
#pragma once

#include <bit>
#include <compare>
#include <cstdint>
#include <utility>

namespace kestrin {

// Faults an operation flags, as the x87 status word does (inexact, underflow
// and denormal operand are masked and not kept).
enum ExtendedFault : unsigned {
  kFaultInvalid = 1,
  kFaultDivisionByZero = 2,
  kFaultOverflow = 4,
};

struct SoftExtended {
  std::uint64_t significand;    // explicit leading bit, as in the x87 format
  std::uint16_t sign_exponent;  // sign in bit 15, biased exponent below

  // Exact conversions.
  static SoftExtended from(float x);
  static SoftExtended from(double x);
  static SoftExtended from(std::uint64_t x);
  static SoftExtended from(std::int64_t x);
  // significand * 2^(exponent - 63) for a significand with its leading bit
  // set and an exponent in the normal range (the program's constants).
  static constexpr SoftExtended from_parts(bool negative, std::uint64_t significand, int exponent) {
    return {significand, static_cast<std::uint16_t>((negative ? 0x8000 : 0) | (exponent + 16383))};
  }
};

namespace soft {

constexpr int kBias = 16383;
constexpr std::uint16_t kMaxExponent = 0x7FFF;
constexpr std::uint64_t kLeadingBit = std::uint64_t{1} << 63;

constexpr SoftExtended pack(bool negative, int biased_exponent, std::uint64_t significand) {
  return {significand, static_cast<std::uint16_t>((negative ? 0x8000 : 0) | biased_exponent)};
}
constexpr bool sign_of(SoftExtended x) {
  return (x.sign_exponent & 0x8000) != 0;
}
constexpr int exponent_of(SoftExtended x) {
  return x.sign_exponent & 0x7FFF;
}
// A condition as the integer 0 or 1, for carries, sticky bits and rounding
// increments computed without branches.
constexpr std::uint64_t bit(bool condition) {
  return condition ? 1 : 0;
}

// 64 x 64 -> 128-bit products and 128 / 64-bit quotients: with the
// compiler's 128-bit integers where it has them, else in 32-bit halves. Both
// paths are exposed so that tests compare them on every processor.
struct Wide {
  std::uint64_t high;
  std::uint64_t low;
};
inline Wide multiply_wide(std::uint64_t a, std::uint64_t b);
inline Wide multiply_wide_portable(std::uint64_t a, std::uint64_t b);
// high < divisor: the quotient fits 64 bits.
struct QuotientRemainder {
  std::uint64_t quotient;
  std::uint64_t remainder;
};
inline QuotientRemainder divide_wide(Wide dividend, std::uint64_t divisor);
inline QuotientRemainder divide_wide_portable(Wide dividend, std::uint64_t divisor);

// The operations; each ORs the faults it flags into `faults`.
inline SoftExtended add(SoftExtended a, SoftExtended b, unsigned& faults);
inline SoftExtended subtract(SoftExtended a, SoftExtended b, unsigned& faults);
inline SoftExtended multiply(SoftExtended a, SoftExtended b, unsigned& faults);
inline SoftExtended divide(SoftExtended a, SoftExtended b, unsigned& faults);
inline SoftExtended floor(SoftExtended x);
inline std::partial_ordering compare(SoftExtended a, SoftExtended b);

inline SoftExtended from_float(float x);
inline SoftExtended from_double(double x);
inline SoftExtended from_int64(std::int64_t x);
inline SoftExtended from_uint64(std::uint64_t x);
inline float to_single(SoftExtended x, unsigned& faults);
inline double to_double(SoftExtended x, unsigned& faults);

constexpr bool is_nan(SoftExtended x) {
  return exponent_of(x) == kMaxExponent && (x.significand << 1) != 0;
}

}  // namespace soft

inline SoftExtended SoftExtended::from(float x) {
  return soft::from_float(x);
}
inline SoftExtended SoftExtended::from(double x) {
  return soft::from_double(x);
}
inline SoftExtended SoftExtended::from(std::uint64_t x) {
  return soft::from_uint64(x);
}
inline SoftExtended SoftExtended::from(std::int64_t x) {
  return soft::from_int64(x);
}

// The operators drop the fault flags: the program finds its faults by
// explicit checks (see extended.h), the same for both backends.
inline SoftExtended operator+(SoftExtended a, SoftExtended b) {
  unsigned faults = 0;
  return soft::add(a, b, faults);
}
inline SoftExtended operator-(SoftExtended a, SoftExtended b) {
  unsigned faults = 0;
  return soft::subtract(a, b, faults);
}
inline SoftExtended operator*(SoftExtended a, SoftExtended b) {
  unsigned faults = 0;
  return soft::multiply(a, b, faults);
}
inline SoftExtended operator/(SoftExtended a, SoftExtended b) {
  unsigned faults = 0;
  return soft::divide(a, b, faults);
}
constexpr SoftExtended operator-(SoftExtended a) {
  a.sign_exponent ^= 0x8000;
  return a;
}
inline std::partial_ordering operator<=>(SoftExtended a, SoftExtended b) {
  return soft::compare(a, b);
}
inline bool operator==(SoftExtended a, SoftExtended b) {
  return soft::compare(a, b) == 0;
}

inline SoftExtended floor(SoftExtended x) {
  return soft::floor(x);
}
constexpr SoftExtended abs(SoftExtended x) {
  x.sign_exponent &= 0x7FFF;
  return x;
}
constexpr bool is_zero(SoftExtended x) {
  return (x.sign_exponent & 0x7FFF) == 0 && x.significand == 0;
}
constexpr bool is_finite(SoftExtended x) {
  return (x.sign_exponent & 0x7FFF) != 0x7FFF;
}
inline float round_to_single(SoftExtended x) {
  unsigned faults = 0;
  return soft::to_single(x, faults);
}
inline double round_to_double(SoftExtended x) {
  unsigned faults = 0;
  return soft::to_double(x, faults);
}

// The significand and exponent of a finite non-zero value: x = significand *
// 2^(exponent - 63), with the leading bit of the significand set.
struct ExtendedParts {
  std::uint64_t significand;
  int exponent;
};
inline ExtendedParts decompose(SoftExtended x) {
  const int biased = x.sign_exponent & 0x7FFF;
  if (biased != 0) return {x.significand, biased - 16383};
  // A denormal: normalized, as its exponent field reads 1.
  const int shift = std::countl_zero(x.significand);
  return {x.significand << shift, 1 - 16383 - shift};
}

}  // namespace kestrin

// The implementation, inline: the operations are small and on hot paths.
// Each unpacks its operands, settles the special cases (NaN, infinity,
// zero) first, then works on the integer significands with the bits below
// the 64th kept as an extra word (its top bit the half unit, any lower bit
// set when something nonzero was shifted out), and ends in the one rounding
// routine.

namespace kestrin::soft {

constexpr std::uint64_t kQuietBit = std::uint64_t{1} << 62;
// The x87 "indefinite": the NaN an invalid operation produces.
constexpr SoftExtended kDefaultNan = pack(true, kMaxExponent, kLeadingBit | kQuietBit);

constexpr bool is_infinity(SoftExtended x) {
  return exponent_of(x) == kMaxExponent && (x.significand << 1) == 0;
}
constexpr SoftExtended infinity(bool negative) {
  return pack(negative, kMaxExponent, kLeadingBit);
}
constexpr SoftExtended zero(bool negative) {
  return pack(negative, 0, 0);
}
// Neither zero nor denormal nor infinite nor NaN: the common case, tested first.
constexpr bool is_normal(SoftExtended x) {
  return static_cast<unsigned>((x.sign_exponent & 0x7FFF) - 1) < 0x7FFEu;
}
// Both operands normal with their leading bit set (an unnormal, which has it
// clear, takes the general path), decided with one branch rather than four.
constexpr bool both_normal(SoftExtended a, SoftExtended b) {
  return (bit(is_normal(a)) & bit(is_normal(b)) & ((a.significand & b.significand) >> 63)) != 0;
}

// A finite non-zero value as significand * 2^(exponent - kBias - 63) with
// the leading bit set; a denormal gets an exponent below 1.
struct Unpacked {
  bool negative;
  int exponent;
  std::uint64_t significand;
};
inline Unpacked unpack(SoftExtended x) {
  int exponent = exponent_of(x);
  std::uint64_t significand = x.significand;
  if (exponent == 0) exponent = 1;  // a denormal's exponent field reads 0 for 1
  const int shift = std::countl_zero(significand);
  return {sign_of(x), exponent - shift, significand << shift};
}

// A NaN operand gives a NaN (quieted; a signalling one is an invalid operation).
[[gnu::noinline]] inline SoftExtended propagate_nan(SoftExtended a, SoftExtended b,
                                                    unsigned& faults) {
  if ((is_nan(a) && (a.significand & kQuietBit) == 0) ||
      (is_nan(b) && (b.significand & kQuietBit) == 0))
    faults |= kFaultInvalid;
  SoftExtended nan = is_nan(a) ? a : b;
  if (is_nan(a) && is_nan(b) && b.significand > a.significand) nan = b;
  nan.significand |= kQuietBit;
  return nan;
}

// The increment that rounds significand.extra (extra the bits below its last
// place) to nearest even: a carry out of extra + threshold, where the
// threshold is one below the half unit for an even significand and the half
// unit itself for an odd one. Computed as a carry, as a compiler turns the
// plain comparisons into a branch that random data mispredict half the time.
constexpr std::uint64_t round_increment(std::uint64_t significand, std::uint64_t extra) {
  const std::uint64_t threshold = (kLeadingBit - 1) + (significand & 1);
  return bit(extra + threshold < extra);
}

// round_and_pack where the result may be denormal or overflow.
inline SoftExtended round_and_pack_edge(bool negative, int exponent, std::uint64_t significand,
                                        std::uint64_t extra, unsigned& faults) {
  if (exponent <= 0) {
    const int shift = 1 - exponent;
    if (shift < 64) {
      extra = (significand << (64 - shift)) | (extra != 0 ? 1 : 0);
      significand >>= shift;
    } else if (shift == 64) {
      extra = significand | (extra != 0 ? 1 : 0);
      significand = 0;
    } else {
      extra = (significand | extra) != 0 ? 1 : 0;
      significand = 0;
    }
    significand += round_increment(significand, extra);
    // Rounding up to 2^63 reaches the smallest normal value.
    return pack(negative, (significand & kLeadingBit) != 0 ? 1 : 0, significand);
  }
  significand += round_increment(significand, extra);
  if (significand == 0) [[unlikely]] {
    significand = kLeadingBit;
    ++exponent;
  }
  if (exponent >= kMaxExponent) {
    faults |= kFaultOverflow;
    return infinity(negative);
  }
  return pack(negative, exponent, significand);
}

// Rounds significand.extra * 2^(exponent - kBias - 63) to the format, to
// nearest even. The significand has its leading bit set; an exponent below 1
// makes a denormal, shifted right first and rounded at its own last place.
[[gnu::always_inline]] inline SoftExtended round_and_pack(bool negative, int exponent,
                                                          std::uint64_t significand,
                                                          std::uint64_t extra, unsigned& faults) {
  // The common case inline: an exponent from which not even the carry of a
  // rounding up reaches the infinities.
  if (static_cast<unsigned>(exponent - 1) < kMaxExponent - 2u) [[likely]] {
    significand += round_increment(significand, extra);
    if (significand == 0) [[unlikely]]
      return pack(negative, exponent + 1, kLeadingBit);
    return pack(negative, exponent, significand);
  }
  return round_and_pack_edge(negative, exponent, significand, extra, faults);
}

// significand * 2^-distance as a 128-bit fraction, the lowest bit set when
// nonzero bits were shifted out beyond it.
inline Wide shift_right_jamming(std::uint64_t significand, int distance) {
  if (distance == 0) return {significand, 0};
  if (distance < 64) return {significand >> distance, significand << (64 - distance)};
  if (distance == 64) return {0, significand};
  if (distance < 128) {
    const bool lost = (significand << (128 - distance)) != 0;
    return {0, (significand >> (distance - 64)) | (lost ? 1 : 0)};
  }
  return {0, significand != 0 ? std::uint64_t{1} : 0};
}

// |a| + |b| with a's exponent not below b's.
inline SoftExtended add_magnitudes(bool negative, Unpacked a, Unpacked b, unsigned& faults) {
  const Wide shifted = shift_right_jamming(b.significand, a.exponent - b.exponent);
  std::uint64_t sum = a.significand + shifted.high;
  std::uint64_t extra = shifted.low;
  int exponent = a.exponent;
  if (sum < a.significand) {  // carry out of the top: one place right
    extra = (sum << 63) | (extra >> 1) | (extra & 1);
    sum = (sum >> 1) | kLeadingBit;
    ++exponent;
  }
  return round_and_pack(negative, exponent, sum, extra, faults);
}

// |a| - |b| with a's exponent not below b's; the sign is a's unless b is larger.
inline SoftExtended subtract_magnitudes(bool negative, Unpacked a, Unpacked b, unsigned& faults) {
  const int distance = a.exponent - b.exponent;
  if (distance == 0) {
    if (a.significand == b.significand) return zero(false);  // x - x is +0 to nearest
    if (a.significand < b.significand) {
      std::swap(a, b);
      negative = !negative;
    }
  }
  const Wide shifted = shift_right_jamming(b.significand, distance);
  std::uint64_t low = 0 - shifted.low;
  std::uint64_t high = a.significand - shifted.high - (shifted.low != 0 ? 1 : 0);
  int exponent = a.exponent;
  // Cancellation: at distances 0 and 1 the difference is exact and may lose
  // any number of leading bits; beyond, at most one.
  if (high == 0) {
    high = low;
    low = 0;
    exponent -= 64;
  }
  const int shift = std::countl_zero(high);
  high = (high << shift) | ((low >> 1) >> (63 - shift));
  low <<= shift;
  exponent -= shift;
  return round_and_pack(negative, exponent, high, low, faults);
}

inline Wide multiply_wide_portable(std::uint64_t a, std::uint64_t b) {
  constexpr std::uint64_t kHalf = 0xFFFFFFFFu;
  const std::uint64_t a0 = a & kHalf, a1 = a >> 32, b0 = b & kHalf, b1 = b >> 32;
  const std::uint64_t p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
  const std::uint64_t middle = (p00 >> 32) + (p01 & kHalf) + (p10 & kHalf);
  return {p11 + (p01 >> 32) + (p10 >> 32) + (middle >> 32), (middle << 32) | (p00 & kHalf)};
}

// Two steps of schoolbook division in 32-bit digits on the normalized
// divisor, each quotient digit estimated from the top digits and corrected.
inline QuotientRemainder divide_wide_portable(Wide dividend, std::uint64_t divisor) {
  constexpr std::uint64_t kBase = std::uint64_t{1} << 32;
  const int shift = std::countl_zero(divisor);
  const std::uint64_t v = divisor << shift;
  const std::uint64_t v1 = v >> 32, v0 = v & (kBase - 1);
  const std::uint64_t u32 =
      shift == 0 ? dividend.high : (dividend.high << shift) | (dividend.low >> (64 - shift));
  const std::uint64_t u10 = dividend.low << shift;
  const std::uint64_t u1 = u10 >> 32, u0 = u10 & (kBase - 1);

  std::uint64_t q1 = u32 / v1, rest = u32 - q1 * v1;
  while (q1 >= kBase || q1 * v0 > kBase * rest + u1) {
    --q1;
    rest += v1;
    if (rest >= kBase) break;
  }
  const std::uint64_t u21 = u32 * kBase + u1 - q1 * v;  // below v: no loss modulo 2^64
  std::uint64_t q0 = u21 / v1;
  rest = u21 - q0 * v1;
  while (q0 >= kBase || q0 * v0 > kBase * rest + u0) {
    --q0;
    rest += v1;
    if (rest >= kBase) break;
  }
  return {q1 * kBase + q0, (u21 * kBase + u0 - q0 * v) >> shift};
}

// A divisor of at most 32 significant bits (every single, and 10^4): two
// 64-bit steps, quicker than a general 128-bit division where the processor
// has no 128/64 division instruction of its own.
inline QuotientRemainder divide_wide_short(Wide dividend, std::uint64_t divisor) {
  const int zeros = std::countr_zero(divisor);  // 32 or more
  const std::uint64_t d = divisor >> zeros;
  const std::uint64_t high = dividend.high >> zeros;  // below d, as dividend.high < divisor
  const std::uint64_t low = (dividend.high << (64 - zeros)) | (dividend.low >> zeros);
  const std::uint64_t t1 = (high << 32) | (low >> 32);
  const std::uint64_t q1 = t1 / d;
  const std::uint64_t t0 = ((t1 - q1 * d) << 32) | (low & 0xFFFFFFFFu);
  const std::uint64_t q0 = t0 / d;
  const std::uint64_t lost = dividend.low & ((std::uint64_t{1} << zeros) - 1);
  return {(q1 << 32) | q0, ((t0 - q0 * d) << zeros) | lost};
}

#if defined(__SIZEOF_INT128__)
__extension__ typedef unsigned __int128 Uint128;
inline Wide multiply_wide(std::uint64_t a, std::uint64_t b) {
  const Uint128 p = Uint128{a} * b;
  return {static_cast<std::uint64_t>(p >> 64), static_cast<std::uint64_t>(p)};
}
inline QuotientRemainder divide_wide(Wide dividend, std::uint64_t divisor) {
#if defined(__x86_64__)
  // The compiler cannot know that the quotient fits 64 bits and would call
  // its general 128-bit division; the processor's own instruction suffices.
  std::uint64_t quotient = 0, remainder = 0;
  __asm__("divq %4"
          : "=a"(quotient), "=d"(remainder)
          : "a"(dividend.low), "d"(dividend.high), "rm"(divisor)
          : "cc");
  return {quotient, remainder};
#else
  if ((divisor & 0xFFFFFFFFu) == 0) return divide_wide_short(dividend, divisor);
  const Uint128 n = (Uint128{dividend.high} << 64) | dividend.low;
  return {static_cast<std::uint64_t>(n / divisor), static_cast<std::uint64_t>(n % divisor)};
#endif
}
#else
inline Wide multiply_wide(std::uint64_t a, std::uint64_t b) {
  return multiply_wide_portable(a, b);
}
inline QuotientRemainder divide_wide(Wide dividend, std::uint64_t divisor) {
  if ((divisor & 0xFFFFFFFFu) == 0) return divide_wide_short(dividend, divisor);
  return divide_wide_portable(dividend, divisor);
}
#endif

// add of two finite non-zero values.
[[gnu::noinline]] inline SoftExtended add_finite(SoftExtended a, SoftExtended b, unsigned& faults) {
  Unpacked x = unpack(a), y = unpack(b);
  if (x.exponent < y.exponent) std::swap(x, y);
  return x.negative == y.negative ? add_magnitudes(x.negative, x, y, faults)
                                  : subtract_magnitudes(x.negative, x, y, faults);
}

[[gnu::noinline]] inline SoftExtended add_special(SoftExtended a, SoftExtended b,
                                                  unsigned& faults) {
  if (is_nan(a) || is_nan(b)) return propagate_nan(a, b, faults);
  if (is_infinity(a)) {
    if (is_infinity(b) && sign_of(a) != sign_of(b)) {
      faults |= kFaultInvalid;
      return kDefaultNan;
    }
    return a;
  }
  if (is_infinity(b)) return b;
  if (is_zero(a)) return is_zero(b) && sign_of(a) != sign_of(b) ? zero(false) : b;
  if (is_zero(b)) return a;
  return add_finite(a, b, faults);
}

// add of two normal values whose exponents differ by less than 64, the
// common case, without a branch on the data: the signs of random operands
// would mispredict. Ordered by magnitude, the smaller significand shifted
// right is exact in 128 bits; the sum and the difference are both formed
// and one of them is taken.
[[gnu::always_inline]] inline SoftExtended add_near(SoftExtended a, SoftExtended b,
                                                    unsigned& faults) {
  const int exponent_a = exponent_of(a), exponent_b = exponent_of(b);
  const bool swap = exponent_a - exponent_b - static_cast<int>(a.significand < b.significand) < 0;
  const std::uint64_t mask = 0 - bit(swap);
  const std::uint64_t flip = (a.significand ^ b.significand) & mask;
  const std::uint64_t large = a.significand ^ flip, small = b.significand ^ flip;
  const unsigned flip_se = (a.sign_exponent ^ b.sign_exponent) & static_cast<unsigned>(mask);
  const unsigned large_se = a.sign_exponent ^ flip_se, small_se = b.sign_exponent ^ flip_se;
  const int exponent = static_cast<int>(large_se & 0x7FFF);
  const auto distance = static_cast<unsigned>(exponent - static_cast<int>(small_se & 0x7FFF));
  if (distance >= 64) [[unlikely]]
    return add_finite(a, b, faults);
  const std::uint64_t high = small >> distance;
  const std::uint64_t low = (small << 1) << (63 - distance);  // 0 at distance 0

  std::uint64_t sum = large + high;
  const std::uint64_t carry = bit(sum < large);  // one place right, the lost bit kept as sticky
  const std::uint64_t sum_extra = ((sum & carry) << 63) | (low >> carry) | (low & carry);
  sum = (sum >> carry) | (carry << 63);

  std::uint64_t difference = large - high - bit(low != 0);
  std::uint64_t difference_extra = 0 - low;
  const bool subtracting = ((large_se ^ small_se) & 0x8000) != 0;
  // A difference whose top word cancels (exponents 0 or 1 apart), or is 0;
  // tested whether subtracting or not, as a test of the sign would mispredict.
  if (difference == 0) [[unlikely]]
    return add_finite(a, b, faults);
  const int shift = std::countl_zero(difference | 1);
  difference = (difference << shift) | ((difference_extra >> 1) >> (63 - shift));
  difference_extra <<= shift;

  const std::uint64_t take = 0 - bit(subtracting);
  const std::uint64_t significand = (difference & take) | (sum & ~take);
  const std::uint64_t extra = (difference_extra & take) | (sum_extra & ~take);
  const int adjust = subtracting ? -shift : static_cast<int>(carry);
  return round_and_pack((large_se & 0x8000) != 0, exponent + adjust, significand, extra, faults);
}

[[gnu::always_inline]] inline SoftExtended add(SoftExtended a, SoftExtended b, unsigned& faults) {
  if (both_normal(a, b)) [[likely]]
    return add_near(a, b, faults);
  return add_special(a, b, faults);
}

[[gnu::always_inline]] inline SoftExtended subtract(SoftExtended a, SoftExtended b,
                                                    unsigned& faults) {
  if (!is_nan(b)) b.sign_exponent ^= 0x8000;
  return add(a, b, faults);
}

// multiply of two finite non-zero values.
inline SoftExtended multiply_finite(SoftExtended a, SoftExtended b, unsigned& faults) {
  const bool negative = sign_of(a) != sign_of(b);
  const Unpacked x = unpack(a), y = unpack(b);
  Wide product = multiply_wide(x.significand, y.significand);  // in [2^126, 2^128)
  const int shift = static_cast<int>(product.high >> 63) ^ 1;  // one place left if below 2^127
  product.high = (product.high << shift) | ((product.low >> 63) & static_cast<unsigned>(shift));
  product.low <<= shift;
  const int exponent = x.exponent + y.exponent - kBias + 1 - shift;
  return round_and_pack(negative, exponent, product.high, product.low, faults);
}

[[gnu::noinline]] inline SoftExtended multiply_special(SoftExtended a, SoftExtended b,
                                                       unsigned& faults) {
  if (is_nan(a) || is_nan(b)) return propagate_nan(a, b, faults);
  const bool negative = sign_of(a) != sign_of(b);
  if (is_infinity(a) || is_infinity(b)) {
    if (is_zero(a) || is_zero(b)) {
      faults |= kFaultInvalid;
      return kDefaultNan;
    }
    return infinity(negative);
  }
  if (is_zero(a) || is_zero(b)) return zero(negative);
  return multiply_finite(a, b, faults);
}

[[gnu::always_inline]] inline SoftExtended multiply(SoftExtended a, SoftExtended b,
                                                    unsigned& faults) {
  if (both_normal(a, b)) [[likely]] {
    // No normalizing of the operands; the product normalized either way and
    // one taken, rather than a variable shift.
    const bool negative = ((a.sign_exponent ^ b.sign_exponent) & 0x8000) != 0;
    const Wide product = multiply_wide(a.significand, b.significand);  // in [2^126, 2^128)
    const bool top = (product.high >> 63) != 0;
    const std::uint64_t shifted = (product.high << 1) | (product.low >> 63);
    const std::uint64_t significand = top ? product.high : shifted;
    const std::uint64_t extra = top ? product.low : product.low << 1;
    const int exponent = exponent_of(a) + exponent_of(b) - kBias + static_cast<int>(top);
    return round_and_pack(negative, exponent, significand, extra, faults);
  }
  return multiply_special(a, b, faults);
}

// a * b for normal a and b whose rounded product the caller knows to be
// normal and finite (chains of scalings by powers of ten): the same rounding
// as multiply, without its special cases, normalizing or range checks.
inline SoftExtended multiply_in_range(SoftExtended a, SoftExtended b) {
  const std::uint16_t sign = (a.sign_exponent ^ b.sign_exponent) & 0x8000;
  const Wide product = multiply_wide(a.significand, b.significand);  // in [2^126, 2^128)
  // The product normalized either way and one of the two taken, rather
  // than a variable shift: this is on the latency path of each scaling step.
  const bool top = (product.high >> 63) != 0;
  const std::uint64_t shifted = (product.high << 1) | (product.low >> 63);
  std::uint64_t significand = top ? product.high : shifted;
  const std::uint64_t extra = top ? product.low : product.low << 1;
  int exponent = exponent_of(a) + exponent_of(b) - kBias + static_cast<int>(top);
  significand += round_increment(significand, extra);
  if (significand == 0) [[unlikely]] {
    significand = kLeadingBit;
    ++exponent;
  }
  return {significand, static_cast<std::uint16_t>(sign | exponent)};
}

// x / y for unpacked values.
[[gnu::always_inline]] inline SoftExtended divide_unpacked(bool negative, Unpacked x, Unpacked y,
                                                           unsigned& faults) {
  // x * 2^64 / y, or x * 2^63 / y when x >= y: a quotient of 64 bits either
  // way, and the half unit and the rest from the remainder.
  const bool at_least = x.significand >= y.significand;
  const Wide dividend{x.significand >> bit(at_least), (x.significand << 63) & (0 - bit(at_least))};
  const QuotientRemainder q = divide_wide(dividend, y.significand);
  const std::uint64_t complement = y.significand - q.remainder;
  const bool half = q.remainder >= complement;
  const bool rest = q.remainder != 0 && q.remainder != complement;
  const std::uint64_t significand = q.quotient;
  const std::uint64_t extra = (half ? kLeadingBit : 0) | bit(rest);
  const int exponent = x.exponent - y.exponent + kBias - 1 + static_cast<int>(at_least);
  return round_and_pack(negative, exponent, significand, extra, faults);
}

// divide of two finite non-zero values.
inline SoftExtended divide_finite(SoftExtended a, SoftExtended b, unsigned& faults) {
  return divide_unpacked(sign_of(a) != sign_of(b), unpack(a), unpack(b), faults);
}

[[gnu::noinline]] inline SoftExtended divide_special(SoftExtended a, SoftExtended b,
                                                     unsigned& faults) {
  if (is_nan(a) || is_nan(b)) return propagate_nan(a, b, faults);
  const bool negative = sign_of(a) != sign_of(b);
  if (is_infinity(a)) {
    if (is_infinity(b)) {
      faults |= kFaultInvalid;
      return kDefaultNan;
    }
    return infinity(negative);
  }
  if (is_infinity(b)) return zero(negative);
  if (is_zero(b)) {
    if (is_zero(a)) {
      faults |= kFaultInvalid;
      return kDefaultNan;
    }
    faults |= kFaultDivisionByZero;
    return infinity(negative);
  }
  if (is_zero(a)) return zero(negative);
  return divide_finite(a, b, faults);
}

[[gnu::always_inline]] inline SoftExtended divide(SoftExtended a, SoftExtended b,
                                                  unsigned& faults) {
  if (both_normal(a, b)) [[likely]]  // already normalized
    return divide_unpacked(sign_of(a) != sign_of(b), {sign_of(a), exponent_of(a), a.significand},
                           {sign_of(b), exponent_of(b), b.significand}, faults);
  return divide_special(a, b, faults);
}

// floor of a value below 1 in magnitude, an integer already, or not finite.
[[gnu::noinline]] inline SoftExtended floor_edge(SoftExtended x) {
  const int exponent = exponent_of(x);
  if (exponent == kMaxExponent || is_zero(x) || exponent >= kBias + 63) return x;
  return sign_of(x) ? pack(true, kBias, kLeadingBit) : zero(false);
}

[[gnu::always_inline]] inline SoftExtended floor(SoftExtended x) {
  const int exponent = exponent_of(x);
  // The common case, one test: a magnitude in [1, 2^63), a fraction to cut.
  if (static_cast<unsigned>(exponent - kBias) >= 63u) [[unlikely]]
    return floor_edge(x);
  const bool negative = sign_of(x);
  const std::uint64_t step = std::uint64_t{1} << (kBias + 63 - exponent);
  const bool fraction = (x.significand & (step - 1)) != 0;
  // Towards minus infinity: a negative value with a fraction gains a step.
  const std::uint64_t significand =
      (x.significand & ~(step - 1)) + (step & (0 - bit(negative && fraction)));
  if (significand == 0) [[unlikely]]
    return pack(true, exponent + 1, kLeadingBit);
  return pack(negative, exponent, significand);
}

inline std::partial_ordering compare(SoftExtended a, SoftExtended b) {
  if (is_nan(a) || is_nan(b)) return std::partial_ordering::unordered;
  if (is_zero(a) && is_zero(b)) return std::partial_ordering::equivalent;
  if (sign_of(a) != sign_of(b))
    return sign_of(a) ? std::partial_ordering::less : std::partial_ordering::greater;
  std::partial_ordering magnitude = std::partial_ordering::equivalent;
  if (exponent_of(a) != exponent_of(b))
    magnitude = exponent_of(a) <=> exponent_of(b);
  else
    magnitude = a.significand <=> b.significand;
  return sign_of(a) ? 0 <=> magnitude : magnitude;
}

inline SoftExtended from_uint64(std::uint64_t x) {
  if (x == 0) return zero(false);
  const int shift = std::countl_zero(x);
  return pack(false, kBias + 63 - shift, x << shift);
}

inline SoftExtended from_int64(std::int64_t x) {
  const std::uint64_t magnitude =
      x < 0 ? 0 - static_cast<std::uint64_t>(x) : static_cast<std::uint64_t>(x);
  SoftExtended result = from_uint64(magnitude);
  if (x < 0) result.sign_exponent |= 0x8000;
  return result;
}

// A binary interchange format with a significand of `precision` bits
// (leading bit included) and exponent bias `bias`, in `width` bits.
struct Format {
  int precision;
  int bias;
  int width;
};
constexpr Format kSingle{24, 127, 32};
constexpr Format kDouble{53, 1023, 64};

inline SoftExtended widen(std::uint64_t bits, Format f) {
  const int fraction_bits = f.precision - 1;
  const bool negative = (bits >> (f.width - 1)) != 0;
  const int max_exponent = (1 << (f.width - 1 - fraction_bits)) - 1;
  const int exponent = static_cast<int>(bits >> fraction_bits) & max_exponent;
  const std::uint64_t fraction = bits & ((std::uint64_t{1} << fraction_bits) - 1);
  if (exponent == max_exponent) {
    if (fraction == 0) return infinity(negative);
    return pack(negative, kMaxExponent, kLeadingBit | (fraction << (64 - f.precision)));
  }
  if (exponent == 0) {
    if (fraction == 0) return zero(negative);
    const int shift = std::countl_zero(fraction);  // fraction * 2^(1 - bias - fraction_bits)
    return pack(negative, kBias + 1 - f.bias - fraction_bits + 63 - shift, fraction << shift);
  }
  return pack(negative, exponent - f.bias + kBias, kLeadingBit | (fraction << (64 - f.precision)));
}

// narrow for a value outside the format's normal range, or not normal.
inline std::uint64_t narrow_edge(SoftExtended x, Format f, unsigned& faults) {
  const int fraction_bits = f.precision - 1;
  const std::uint64_t sign = static_cast<std::uint64_t>(sign_of(x)) << (f.width - 1);
  const std::uint64_t max_exponent = (std::uint64_t{1} << (f.width - 1 - fraction_bits)) - 1;
  const std::uint64_t infinity_bits = sign | (max_exponent << fraction_bits);
  if (is_nan(x)) {
    if ((x.significand & kQuietBit) == 0) faults |= kFaultInvalid;
    return infinity_bits | (std::uint64_t{1} << (fraction_bits - 1)) |
           ((x.significand << 1) >> (65 - f.precision));
  }
  if (is_infinity(x)) return infinity_bits;
  if (is_zero(x)) return sign;

  const Unpacked u = unpack(x);
  int exponent = u.exponent - kBias;  // value = significand * 2^(exponent - 63)
  const int min_exponent = 1 - f.bias;
  const bool denormal = exponent < min_exponent;
  int drop = 64 - f.precision + (denormal ? min_exponent - exponent : 0);
  std::uint64_t kept = 0;
  if (drop <= 64) {
    const std::uint64_t half = std::uint64_t{1} << (drop - 1);
    const std::uint64_t rest = drop == 64 ? u.significand : u.significand & (2 * half - 1);
    kept = drop == 64 ? 0 : u.significand >> drop;
    kept += bit(rest > half) | (bit(rest == half) & kept & 1);
  }
  if (denormal) return sign | kept;  // rounding up to the smallest normal carries into the exponent
  if ((kept >> f.precision) != 0) {
    kept >>= 1;
    ++exponent;
  }
  if (exponent > f.bias) {
    faults |= kFaultOverflow;
    return infinity_bits;
  }
  return sign + ((static_cast<std::uint64_t>(exponent + f.bias - 1) << fraction_bits) + kept);
}

// Rounds to the format, to nearest even, with its denormals; a value beyond
// its range after rounding is an overflow and becomes infinite.
[[gnu::always_inline]] inline std::uint64_t narrow(SoftExtended x, Format f, unsigned& faults) {
  const int fraction_bits = f.precision - 1;
  const std::uint64_t sign = static_cast<std::uint64_t>(sign_of(x)) << (f.width - 1);
  const std::uint64_t max_exponent = (std::uint64_t{1} << (f.width - 1 - fraction_bits)) - 1;
  const std::uint64_t infinity_bits = sign | (max_exponent << fraction_bits);
  // The common case first: a value whose exponent is in the format's normal
  // range, rounded at a fixed place.
  const int biased = exponent_of(x) - kBias + f.bias;
  if (static_cast<unsigned>(biased - 1) < static_cast<unsigned>(2 * f.bias) &&
      (x.significand & kLeadingBit) != 0) [[likely]] {
    const int drop = 64 - f.precision;
    const std::uint64_t half = std::uint64_t{1} << (drop - 1);
    const std::uint64_t rest = x.significand & (2 * half - 1);
    std::uint64_t kept = x.significand >> drop;
    kept += (rest + half - 1 + (kept & 1)) >> drop;  // as round_increment, at the place drop
    // A carry into the next binade is absorbed by the exponent field: the
    // kept leading bit is added to (biased - 1), so 2^precision adds 2 there.
    const std::uint64_t result = (static_cast<std::uint64_t>(biased - 1) << fraction_bits) + kept;
    if ((result >> fraction_bits) >= max_exponent) [[unlikely]] {
      faults |= kFaultOverflow;
      return infinity_bits;
    }
    return sign | result;
  }
  return narrow_edge(x, f, faults);
}

// from_float of a zero, a denormal, an infinity or a NaN.
[[gnu::noinline]] inline SoftExtended from_float_edge(std::uint32_t bits) {
  return widen(bits, kSingle);
}
[[gnu::always_inline]] inline SoftExtended from_float(float x) {
  const auto bits = std::bit_cast<std::uint32_t>(x);
  const std::uint32_t exponent = (bits >> 23) & 0xFF;
  if (exponent - 1 < 0xFEu) [[likely]]  // normal: no normalizing
    return {kLeadingBit | (std::uint64_t{bits & 0x7FFFFFu} << 40),
            static_cast<std::uint16_t>(((bits >> 16) & 0x8000) |
                                       (exponent + std::uint32_t{kBias - 127}))};
  return from_float_edge(bits);
}
inline SoftExtended from_double(double x) {
  return widen(std::bit_cast<std::uint64_t>(x), kDouble);
}
[[gnu::always_inline]] inline float to_single(SoftExtended x, unsigned& faults) {
  return std::bit_cast<float>(static_cast<std::uint32_t>(narrow(x, kSingle, faults)));
}
[[gnu::always_inline]] inline double to_double(SoftExtended x, unsigned& faults) {
  return std::bit_cast<double>(narrow(x, kDouble, faults));
}

}  // namespace kestrin::soft
