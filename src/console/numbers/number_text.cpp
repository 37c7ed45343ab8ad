// SPDX-License-Identifier: MIT
// Numeric text form: the 16-digit decimal expansion of a double, its rounding
// to the kind's digit limit, and the fixed or exponent layout of the result.
//
// Every step is a pure function of its inputs. The scaling by powers of ten
// is done in extended precision in a fixed order of products, because the
// digits the file carries depend on the rounding of each product.
#include "console/numbers/number_text.h"

#include <bit>
#include <cstring>

#include "console/numbers/extended.h"
#include "console/numbers/powers_of_ten.h"

namespace kestrin {
namespace {

// The digit bias B = 922 * 2^-64, just under half a unit in the 16th digit,
// and the upper bound U = 1 - B: a scaled value at or above U has sixteen
// digits that round up to 1, so it moves to the next decade first.
constexpr std::uint64_t kDigitBias = 922;
constexpr std::uint64_t kUpperBoundSignificand = 0u - kDigitBias;  // U = this * 2^-64

constexpr std::uint64_t kTenTo8 = 100'000'000;
constexpr std::uint64_t kTenTo16 = kTenTo8 * kTenTo8;

// k, the decimal exponent of a (10^(k-1) <= a < 10^k) or one less, from the
// biased extended exponent e and the top 8 significand bits t (128-255).
// For every double e lies in 15309..17406, so the sum stays positive and far
// inside an int.
int estimate_decimal_exponent(int e, int t) {
  return (19728 * e + 77 * (e / 256) + 154 * t - 4852) / 65536 - 4931;
}

// Writes the 8 decimal digits of v (below 10^8), leading zeros included.
void write_eight_digits(std::uint32_t v, char* out) {
  static constexpr char kPairs[] =
      "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
      "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
      "8081828384858687888990919293949596979899";
  const std::uint32_t high = v / 10000, low = v % 10000;
  std::memcpy(out, kPairs + std::size_t{2} * (high / 100), 2);
  std::memcpy(out + 2, kPairs + std::size_t{2} * (high % 100), 2);
  std::memcpy(out + 4, kPairs + std::size_t{2} * (low / 100), 2);
  std::memcpy(out + 6, kPairs + std::size_t{2} * (low % 100), 2);
}

// The text of an infinity or NaN, chosen by the bits of the double.
NumberText special_text(std::uint64_t bits) {
  constexpr std::uint64_t kSignBit = std::uint64_t{1} << 63;
  constexpr std::uint64_t kFraction = (std::uint64_t{1} << 52) - 1;
  constexpr std::uint64_t kQuietBit = std::uint64_t{1} << 51;
  constexpr std::uint64_t kIndefinite = 0xFFF8000000000000u;
  const bool negative = (bits & kSignBit) != 0;
  std::string_view body;
  if ((bits & kFraction) == 0) {
    body = "1.#INF";
  } else if (bits == kIndefinite) {
    body = "1.#IND";
  } else if ((bits & kQuietBit) != 0) {
    body = "1.#QNAN";
  } else {
    body = "1.#SNAN";
  }
  NumberText text{};
  text.chars[0] = negative ? '-' : ' ';
  std::memcpy(text.chars + 1, body.data(), body.size());
  text.length = static_cast<std::uint8_t>(body.size() + 1);
  return text;
}

constexpr bool is_special(std::uint64_t bits) {
  return (bits >> 52 & 0x7FF) == 0x7FF;  // exponent all ones: infinity or NaN
}

}  // namespace

template <class E>
DecimalDigits decimal_digits_in(double value) {
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(value);
  DecimalDigits result{};
  result.sign = (bits >> 63) != 0 ? '-' : ' ';
  if ((bits << 1) == 0) {
    result.digits[0] = '0';
    result.count = 1;
    return result;
  }
  if (is_special(bits)) return result;  // no digits: number_text gives the special text

  const E a = abs(E::from(value));  // exact, subnormals normalized
  const ExtendedParts parts = decompose(a);
  int k =
      estimate_decimal_exponent(parts.exponent + 16383, static_cast<int>(parts.significand >> 56));
  // a * 10^-k, by the products of the shared table (|k| <= 324).
  E y = k == 0 ? a : scale_by_power_of_ten(a, static_cast<unsigned>(k > 0 ? k : -k), k > 0);
  if (y >= E::from_parts(false, kUpperBoundSignificand, -1)) {
    ++k;
    y = y * power_of_ten<E>(0, 1, true);
  }

  // y now lies in [0.1, 1) up to its last place, so its exponent is -4 to -1
  // and f = y * 2^72 = significand << (exponent + 9) is a whole number below
  // 2^72, held as a high byte and a low word. f + B stays below 1: that would
  // take y >= U after the step above, i.e. a value within B below a power of
  // ten whose estimate was one low, and the estimate is exact for every
  // double that close.
  const ExtendedParts scaled = decompose(y);
  const int shift = scaled.exponent + 9;  // 5 to 8
  std::uint64_t high = scaled.significand >> (64 - shift);
  std::uint64_t low = scaled.significand << shift;
  low += kDigitBias << 8;
  if (low < (kDigitBias << 8)) ++high;

  // The first 16 digits of f after the point, truncated: floor(f * 10^16 /
  // 2^72), which is below 10^16 and at least 10^15 because f >= 0.1.
  const soft::Wide product = soft::multiply_wide(low, kTenTo16);
  const std::uint64_t sixteen = (high * kTenTo16 + product.high) >> 8;
  write_eight_digits(static_cast<std::uint32_t>(sixteen / kTenTo8), result.digits);
  write_eight_digits(static_cast<std::uint32_t>(sixteen % kTenTo8), result.digits + 8);
  int count = 16;
  while (result.digits[count - 1] == '0') result.digits[--count] = '\0';
  result.count = static_cast<std::uint8_t>(count);
  result.scale = k;
  return result;
}

template DecimalDigits decimal_digits_in<SoftExtended>(double);
#if KESTRIN_EXTENDED_IS_X87
template DecimalDigits decimal_digits_in<X87Extended>(double);
#endif

DecimalDigits decimal_digits(double value) {
  return decimal_digits_in<Extended>(value);
}

RoundedDigits round_digits(const char* digits, int count, int scale, int limit) {
  RoundedDigits result{};
  const bool zero = count == 1 && digits[0] == '0';
  int n = count;
  int q = zero ? 0 : scale - count;
  if (n > limit) {
    const bool round_up = digits[limit] >= '5';
    q += n - limit;
    n = limit;
    std::memcpy(result.digits, digits, static_cast<std::size_t>(n));
    if (round_up) {
      while (n > 0 && result.digits[n - 1] == '9') {
        --n;
        ++q;
      }
      if (n == 0) {
        result.digits[0] = '1';
        n = 1;
      } else {
        ++result.digits[n - 1];
      }
    }
  } else {
    std::memcpy(result.digits, digits, static_cast<std::size_t>(n));
  }
  while (n > 1 && result.digits[n - 1] == '0') {
    --n;
    ++q;
  }
  result.count = static_cast<std::uint8_t>(n);
  result.exponent = q;
  return result;
}

template <class E>
NumberText number_text_in(double value, NumberKind kind) {
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(value);
  if (is_special(bits)) return special_text(bits);
  NumberText text{};
  if ((bits << 1) == 0) {
    text.chars[0] = ' ';
    text.chars[1] = '0';
    text.length = 2;
    return text;
  }

  const bool single = kind == NumberKind::single_precision;
  const int limit = single ? 7 : 15;
  const DecimalDigits decimal = decimal_digits_in<E>(value);
  const RoundedDigits rounded = round_digits(decimal.digits, decimal.count, decimal.scale, limit);
  const char* digits = rounded.digits;
  const int n = rounded.count;
  const int q = rounded.exponent;
  const int p = q + n;  // digits before the decimal point; 0 or less below 1

  char* out = text.chars;
  *out++ = decimal.sign;
  if (q > limit || q < -limit || p > limit) {
    *out++ = digits[0];
    if (n > 1) {
      *out++ = '.';
      std::memcpy(out, digits + 1, static_cast<std::size_t>(n - 1));
      out += n - 1;
    }
    *out++ = single ? 'E' : 'D';
    const int e = p - 1;
    *out++ = e >= 0 ? '+' : '-';
    const int s = e >= 0 ? e : -e;
    if (s >= 100) *out++ = static_cast<char>('0' + s / 100);
    *out++ = static_cast<char>('0' + s / 10 % 10);
    *out++ = static_cast<char>('0' + s % 10);
  } else if (p <= 0) {
    *out++ = '.';
    std::memset(out, '0', static_cast<std::size_t>(-p));
    out += -p;
    std::memcpy(out, digits, static_cast<std::size_t>(n));
    out += n;
  } else if (p < n) {
    std::memcpy(out, digits, static_cast<std::size_t>(p));
    out += p;
    *out++ = '.';
    std::memcpy(out, digits + p, static_cast<std::size_t>(n - p));
    out += n - p;
  } else {
    std::memcpy(out, digits, static_cast<std::size_t>(n));
    out += n;
    std::memset(out, '0', static_cast<std::size_t>(p - n));
    out += p - n;
  }
  text.length = static_cast<std::uint8_t>(out - text.chars);
  return text;
}

template NumberText number_text_in<SoftExtended>(double, NumberKind);
#if KESTRIN_EXTENDED_IS_X87
template NumberText number_text_in<X87Extended>(double, NumberKind);
#endif

NumberText number_text(double value, NumberKind kind) {
  return number_text_in<Extended>(value, kind);
}

std::string_view record_number_text(const NumberText& text) {
  return text.view().substr(text.length > 0 && text.chars[0] == ' ' ? 1 : 0);
}

}  // namespace kestrin
