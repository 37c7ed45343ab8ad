// SPDX-License-Identifier: MIT
// The native extended-precision backend: long double where it is the x87
// 80-bit format (x86 with GCC or Clang). Only included where LDBL_MANT_DIG
// is 64.
#pragma once

#include <bit>
#include <cfloat>
#include <cmath>
#include <compare>
#include <cstdint>
#include <cstring>
#include <limits>

#include "console/numbers/soft_extended.h"

static_assert(LDBL_MANT_DIG == 64, "the x87 backend needs the 64-bit-significand long double");
static_assert(std::numeric_limits<long double>::is_iec559);

namespace kestrin {

struct X87Extended {
  long double value;

  static constexpr X87Extended from(float x) { return {static_cast<long double>(x)}; }
  static constexpr X87Extended from(double x) { return {static_cast<long double>(x)}; }
  static constexpr X87Extended from(std::uint64_t x) { return {static_cast<long double>(x)}; }
  static constexpr X87Extended from(std::int64_t x) { return {static_cast<long double>(x)}; }
  // significand * 2^(exponent - 63), a normal value: for constants, evaluated
  // by the compiler (each step is an exact scaling by a power of two).
  static constexpr X87Extended from_parts(bool negative, std::uint64_t significand, int exponent) {
    long double v = static_cast<long double>(significand);
    for (int e = exponent - 63; e > 0; --e) v *= 2.0L;
    for (int e = exponent - 63; e < 0; ++e) v *= 0.5L;
    return {negative ? -v : v};
  }
};

// Each operation rounds its exact result once to 64 significant bits.
constexpr X87Extended operator+(X87Extended a, X87Extended b) {
  return {a.value + b.value};
}
constexpr X87Extended operator-(X87Extended a, X87Extended b) {
  return {a.value - b.value};
}
constexpr X87Extended operator*(X87Extended a, X87Extended b) {
  return {a.value * b.value};
}
constexpr X87Extended operator/(X87Extended a, X87Extended b) {
  return {a.value / b.value};
}
constexpr X87Extended operator-(X87Extended a) {
  return {-a.value};
}
constexpr bool operator==(X87Extended a, X87Extended b) {
  return a.value == b.value;
}
constexpr std::partial_ordering operator<=>(X87Extended a, X87Extended b) {
  return a.value <=> b.value;
}

inline X87Extended floor(X87Extended x) {
  return {std::floor(x.value)};
}
inline X87Extended abs(X87Extended x) {
  return {std::fabs(x.value)};
}
inline bool is_zero(X87Extended x) {
  return x.value == 0.0L;
}
inline bool is_finite(X87Extended x) {
  return std::isfinite(x.value);
}
inline float round_to_single(X87Extended x) {
  return static_cast<float>(x.value);
}
inline double round_to_double(X87Extended x) {
  return static_cast<double>(x.value);
}

// The format's bits: the significand in the low eight bytes, then the sign
// and the 15-bit biased exponent (the rest of a long double is padding).
struct X87Bits {
  std::uint64_t significand;
  std::uint16_t sign_exponent;
};
inline X87Bits bits_of(X87Extended x) {
  unsigned char bytes[10];
  std::memcpy(bytes, &x.value, sizeof bytes);
  X87Bits bits{};
  std::memcpy(&bits.significand, bytes, sizeof bits.significand);
  std::memcpy(&bits.sign_exponent, bytes + 8, sizeof bits.sign_exponent);
  return bits;
}
inline X87Extended from_bits(X87Bits bits) {
  unsigned char bytes[sizeof(long double)] = {};
  std::memcpy(bytes, &bits.significand, sizeof bits.significand);
  std::memcpy(bytes + 8, &bits.sign_exponent, sizeof bits.sign_exponent);
  X87Extended x{};
  std::memcpy(&x.value, bytes, sizeof x.value);
  return x;
}

// Read from the format's bits: this is on the number text's path.
inline ExtendedParts decompose(X87Extended x) {
  const X87Bits bits = bits_of(x);
  return decompose(SoftExtended{bits.significand, bits.sign_exponent});
}

}  // namespace kestrin
