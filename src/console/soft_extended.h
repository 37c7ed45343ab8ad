// The software extended-precision backend: the x87 extended format (an
// explicit 64-bit significand, a 15-bit exponent biased by 16383, gradual
// underflow) computed with integer arithmetic, for processors whose long
// double is another format. Every operation rounds its exact result once, to
// nearest even, exactly as the x87 does at 64-bit precision, so both
// backends give the same bits and the same faults.
//
// It is compiled into every build, so it is tested on every processor, also
// where Extended is the x87 format.
#pragma once

#include <bit>
#include <compare>
#include <cstdint>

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
  static constexpr SoftExtended from_parts(bool negative, std::uint64_t significand,
                                           int exponent) {
    return {significand,
            static_cast<std::uint16_t>((negative ? 0x8000 : 0) | (exponent + 16383))};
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

// 64 x 64 -> 128-bit products and 128 / 64-bit quotients: with the
// compiler's 128-bit integers where it has them, else in 32-bit halves. Both
// paths are exposed so that tests compare them on every processor.
struct Wide {
  std::uint64_t high;
  std::uint64_t low;
};
Wide multiply_wide(std::uint64_t a, std::uint64_t b);
Wide multiply_wide_portable(std::uint64_t a, std::uint64_t b);
// high < divisor: the quotient fits 64 bits.
struct QuotientRemainder {
  std::uint64_t quotient;
  std::uint64_t remainder;
};
QuotientRemainder divide_wide(Wide dividend, std::uint64_t divisor);
QuotientRemainder divide_wide_portable(Wide dividend, std::uint64_t divisor);

// The operations; each ORs the faults it flags into `faults`.
SoftExtended add(SoftExtended a, SoftExtended b, unsigned& faults);
SoftExtended subtract(SoftExtended a, SoftExtended b, unsigned& faults);
SoftExtended multiply(SoftExtended a, SoftExtended b, unsigned& faults);
SoftExtended divide(SoftExtended a, SoftExtended b, unsigned& faults);
SoftExtended floor(SoftExtended x);
std::partial_ordering compare(SoftExtended a, SoftExtended b);

SoftExtended from_float(float x);
SoftExtended from_double(double x);
SoftExtended from_int64(std::int64_t x);
SoftExtended from_uint64(std::uint64_t x);
float to_single(SoftExtended x, unsigned& faults);
double to_double(SoftExtended x, unsigned& faults);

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
