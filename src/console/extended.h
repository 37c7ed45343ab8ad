// The extended-precision type: a 64-bit significand, round to nearest even.
//
// Every extended-precision operation of the program goes through this one
// small type, so that a software backend for processors without such a
// format can replace it here alone. On x86-64 with GCC or Clang, long double
// is the x87 80-bit format and is used directly.
//
// Faults are found by explicit checks where the program needs them (a zero
// divisor, a value beyond the target format when stored), never by traps or
// floating-point flags, so they do not depend on the optimiser.
#pragma once

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "console/error_stop.h"

namespace kestrin {

static_assert(LDBL_MANT_DIG == 64, "long double must be the 64-bit-significand extended format");
static_assert(std::numeric_limits<long double>::is_iec559);

struct Extended {
  long double value;
};

constexpr Extended to_extended(float x) {
  return {static_cast<long double>(x)};
}
constexpr Extended to_extended(double x) {
  return {static_cast<long double>(x)};
}
constexpr Extended to_extended(std::uint64_t x) {
  return {static_cast<long double>(x)};
}
constexpr Extended to_extended(std::int64_t x) {
  return {static_cast<long double>(x)};
}

// Each operation rounds its exact result once to 64 significant bits.
constexpr Extended operator+(Extended a, Extended b) {
  return {a.value + b.value};
}
constexpr Extended operator-(Extended a, Extended b) {
  return {a.value - b.value};
}
constexpr Extended operator*(Extended a, Extended b) {
  return {a.value * b.value};
}
// The caller checks the divisor; a zero divisor is the caller's fault to report.
constexpr Extended operator/(Extended a, Extended b) {
  return {a.value / b.value};
}
constexpr Extended operator-(Extended a) {
  return {-a.value};
}
constexpr bool operator==(Extended a, Extended b) {
  return a.value == b.value;
}
constexpr auto operator<=>(Extended a, Extended b) {
  return a.value <=> b.value;
}

inline Extended floor(Extended x) {
  return {std::floor(x.value)};
}
inline Extended abs(Extended x) {
  return {std::fabs(x.value)};
}
inline bool is_zero(Extended x) {
  return x.value == 0.0L;
}
inline bool is_finite(Extended x) {
  return std::isfinite(x.value);
}

// Rounding to the storage formats, to nearest even. The result is infinite
// exactly when the value lies beyond the format's range after rounding; the
// caller decides whether that is an overflow fault.
inline float round_to_single(Extended x) {
  return static_cast<float>(x.value);
}
inline double round_to_double(Extended x) {
  return static_cast<double>(x.value);
}

// The significand and exponent of a finite non-zero value: x = significand * 2^(exponent - 63),
// with the leading bit of the significand set.
struct ExtendedParts {
  std::uint64_t significand;
  int exponent;
};
// Read from the format's bits (significand in the low eight bytes, then the
// 15-bit biased exponent and the sign): this is on the number text's path.
inline ExtendedParts decompose(Extended x) {
  unsigned char bytes[10];  // the rest of a long double is padding
  std::memcpy(bytes, &x.value, sizeof bytes);
  std::uint64_t significand = 0;
  std::uint16_t sign_exponent = 0;
  std::memcpy(&significand, bytes, sizeof significand);
  std::memcpy(&sign_exponent, bytes + 8, sizeof sign_exponent);
  const int biased = sign_exponent & 0x7FFF;
  if (biased != 0) return {significand, biased - 16383};
  // An extended denormal: normalized, as its exponent field reads 1.
  const int shift = std::countl_zero(significand);
  return {significand << shift, 1 - 16383 - shift};
}

// Stores into a single or double field, as the arithmetic model does at every
// store. A value beyond the field's range after rounding (or a NaN) is the
// overflow fault, error 6.
inline float store_single(Extended x, CallSite site = CallSite::current()) {
  float result = round_to_single(x);
  if (!std::isfinite(result)) raise_error(kOverflow, site);
  return result;
}
inline double store_double(Extended x, CallSite site = CallSite::current()) {
  double result = round_to_double(x);
  if (!std::isfinite(result)) raise_error(kOverflow, site);
  return result;
}

// Division with the faults checked before the operation: 0/0 is an invalid
// operation (error 6, which outranks division by zero), x/0 is error 11.
inline Extended checked_divide(Extended a, Extended b, CallSite site = CallSite::current()) {
  if (is_zero(b)) raise_error(is_zero(a) ? kOverflow : kDivisionByZero, site);
  return a / b;
}

}  // namespace kestrin
