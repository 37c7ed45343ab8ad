// SPDX-License-Identifier: MIT
// A slow, exact reference for the number text: every extended product is
// formed as a big-integer product of significands and rounded to nearest
// even at 64 bits by hand, the constants are derived from exact powers of ten,
// and the digit, rounding and layout steps run on big integers and strings.
// It shares no code with the program's conversion, so the two can be
// compared value by value.
#pragma once

#include <gmpxx.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace kestrin::reference {

// A positive extended value: significand * 2^exponent, 2^63 <= significand < 2^64.
struct ExactExtended {
  mpz_class significand;
  long exponent;
};

inline const mpz_class& power_of_ten(unsigned long n) {
  static const std::vector<mpz_class> table = [] {
    std::vector<mpz_class> powers(450);  // up to 10^448, the top group-2 entry
    powers[0] = 1;
    for (std::size_t i = 1; i < powers.size(); ++i) powers[i] = powers[i - 1] * 10;
    return powers;
  }();
  return table.at(n);
}

inline mpz_class power_of_two(unsigned long n) {
  mpz_class result;
  mpz_ui_pow_ui(result.get_mpz_t(), 2, n);
  return result;
}

inline std::size_t bit_length(const mpz_class& n) {
  return mpz_sizeinbase(n.get_mpz_t(), 2);
}

// The positive integer n times 2^exponent, rounded to 64 significant bits,
// ties to even.
inline ExactExtended round_to_extended(mpz_class n, long exponent) {
  const long length = static_cast<long>(bit_length(n));
  if (length <= 64) return {n << static_cast<unsigned long>(64 - length), exponent - (64 - length)};
  const unsigned long dropped = static_cast<unsigned long>(length - 64);
  mpz_class kept = n >> dropped;
  const mpz_class remainder = n - (kept << dropped);
  const mpz_class half = power_of_two(dropped - 1);
  if (remainder > half || (remainder == half && mpz_odd_p(kept.get_mpz_t()))) ++kept;
  long result_exponent = exponent + static_cast<long>(dropped);
  if (bit_length(kept) > 64) {  // rounded up to 2^64
    kept >>= 1;
    ++result_exponent;
  }
  return {kept, result_exponent};
}

// The extended value nearest to num / den (both positive).
inline ExactExtended nearest_extended(const mpz_class& num, const mpz_class& den) {
  // Enough quotient bits (at least 66) that the remainder decides the rounding
  // together with a sticky bit.
  const long shift = 70 + static_cast<long>(bit_length(den)) - static_cast<long>(bit_length(num));
  mpz_class scaled = shift >= 0 ? num << static_cast<unsigned long>(shift) : num;
  mpz_class divisor = shift >= 0 ? den : den << static_cast<unsigned long>(-shift);
  mpz_class quotient = scaled / divisor;
  const bool inexact = quotient * divisor != scaled;
  // A sticky bit below the quotient: it breaks exact ties the right way.
  quotient = (quotient << 1) + (inexact ? 1 : 0);
  return round_to_extended(quotient, -shift - 1);
}

inline ExactExtended multiply(const ExactExtended& a, const ExactExtended& b) {
  return round_to_extended(a.significand * b.significand, a.exponent + b.exponent);
}

// Sign of a - b for two positive dyadic values.
inline int compare(const mpz_class& a, long a_exponent, const mpz_class& b, long b_exponent) {
  const long low = std::min(a_exponent, b_exponent);
  const mpz_class left = a << static_cast<unsigned long>(a_exponent - low);
  const mpz_class right = b << static_cast<unsigned long>(b_exponent - low);
  return cmp(left, right);
}

// Sign of x - 10^j for a positive dyadic x.
inline int compare_with_power_of_ten(const ExactExtended& x, long j) {
  if (j >= 0)
    return compare(x.significand, x.exponent, power_of_ten(static_cast<unsigned long>(j)), 0);
  return compare(x.significand * power_of_ten(static_cast<unsigned long>(-j)), x.exponent, 1, 0);
}

struct Constants {
  ExactExtended powers[3][8];
  ExactExtended reciprocals[3][8];
  ExactExtended tenth;
};

inline const Constants& constants() {
  static const Constants table = [] {
    Constants c;
    const unsigned long steps[3] = {1, 8, 64};
    for (int group = 0; group < 3; ++group) {
      for (unsigned long digit = 1; digit < 8; ++digit) {
        const mpz_class& p = power_of_ten(digit * steps[group]);
        c.powers[group][digit] = nearest_extended(p, 1);
        c.reciprocals[group][digit] = nearest_extended(1, p);
      }
    }
    c.tenth = nearest_extended(1, 10);
    return c;
  }();
  return table;
}

struct Digits {
  bool special = false;  // infinity or NaN
  char sign = ' ';
  std::string digits;  // without trailing zeros; "0" for zero
  long scale = 0;
  bool estimate_ok = true;  // k was the decimal exponent or one less
  bool fraction_ok = true;  // 0.1 <= f < 1
};

// The double's magnitude as an exact extended value (subnormals normalized).
inline ExactExtended widen(double value) {
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(value);
  const std::uint64_t field = bits >> 52 & 0x7FF;
  const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
  // In 32-bit halves: unsigned long may have only 32 bits.
  const std::uint64_t m = field == 0 ? fraction : fraction | std::uint64_t{1} << 52;
  mpz_class significand = (mpz_class(static_cast<unsigned long>(m >> 32)) << 32) +
                          static_cast<unsigned long>(m & 0xFFFFFFFFu);
  const long exponent = field == 0 ? -1074 : static_cast<long>(field) - 1075;
  return round_to_extended(significand, exponent);  // exact: at most 53 bits
}

inline Digits decimal_digits(double value) {
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(value);
  Digits d;
  d.sign = bits >> 63 ? '-' : ' ';
  if ((bits & ~(std::uint64_t{1} << 63)) == 0) {
    d.digits.assign(1, '0');
    return d;
  }
  if ((bits >> 52 & 0x7FF) == 0x7FF) {
    d.special = true;
    return d;
  }
  const Constants& c = constants();
  const ExactExtended a = widen(value);
  const long e = a.exponent + 63 + 16383;
  const long t = mpz_class(a.significand >> 56).get_si();
  long k = (19728 * e + 77 * (e / 256) + 154 * t - 4852) / 65536 - 4931;

  // The decimal exponent: 10^(exact - 1) <= a < 10^exact.
  const bool below_k = compare_with_power_of_ten(a, k) < 0;
  const bool at_or_above_k_minus_1 = compare_with_power_of_ten(a, k - 1) >= 0;
  const bool below_k_plus_1 = compare_with_power_of_ten(a, k + 1) < 0;
  const bool at_or_above_k = !below_k;
  d.estimate_ok = (below_k && at_or_above_k_minus_1) || (at_or_above_k && below_k_plus_1);

  ExactExtended y = a;
  const long n = k < 0 ? -k : k;
  const long octal[3] = {n % 8, n / 8 % 8, n / 64 % 8};
  for (int group = 0; group < 3; ++group) {
    if (k == 0 || octal[group] == 0) continue;
    y = multiply(y, (k > 0 ? c.reciprocals : c.powers)[group][octal[group]]);
  }
  const mpz_class upper = power_of_two(64) - 922;
  if (compare(y.significand, y.exponent, upper, -64) >= 0) {
    ++k;
    y = multiply(y, c.tenth);
  }

  // f = y + B as the integer f_units * 2^low, then sixteen steps of
  // "multiply the fraction by 10, the integer part is the next digit".
  const long low = std::min(y.exponent, -64L);
  mpz_class f_units = (y.significand << static_cast<unsigned long>(y.exponent - low)) +
                      (mpz_class(922) << static_cast<unsigned long>(-64 - low));
  const mpz_class one = power_of_two(static_cast<unsigned long>(-low));
  d.fraction_ok = f_units < one && f_units * 10 >= one;
  std::string digits;
  for (int i = 0; i < 16; ++i) {
    f_units *= 10;
    const mpz_class digit = f_units >> static_cast<unsigned long>(-low);
    digits += static_cast<char>('0' + digit.get_si() % 10);
    f_units -= digit << static_cast<unsigned long>(-low);
  }
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  d.digits = digits;
  d.scale = k;
  return d;
}

// The number text, as number_text gives it (with its sign character).
inline std::string number_text(double value, bool single) {
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(value);
  const Digits d = decimal_digits(value);
  if (d.special) {
    const bool negative = bits >> 63;
    std::string text = negative ? "-" : " ";
    if ((bits & ((std::uint64_t{1} << 52) - 1)) == 0) return text.append("1.#INF");
    if (bits == 0xFFF8000000000000u) return "-1.#IND";
    return text.append((bits >> 51 & 1) ? "1.#QNAN" : "1.#SNAN");
  }
  if (d.digits == "0") return " 0";

  // Round the digit string as an integer: value = integer * 10^q.
  const long limit = single ? 7 : 15;
  mpz_class integer(d.digits);
  long count = static_cast<long>(d.digits.size());
  long q = d.scale - count;
  if (count > limit) {
    const unsigned long cut = static_cast<unsigned long>(count - limit);
    const mpz_class divisor = power_of_ten(cut);
    const mpz_class first_dropped = (integer / power_of_ten(cut - 1)) % 10;
    integer /= divisor;
    q += static_cast<long>(cut);
    if (first_dropped >= 5) ++integer;
  }
  while (integer % 10 == 0) {
    integer /= 10;
    ++q;
  }
  const std::string digits = integer.get_str();
  const long p = q + static_cast<long>(digits.size());

  std::string body;
  if (p <= limit && q >= -limit) {
    // Fixed: the integer part (none below 1), then the fraction of -q places.
    if (q >= 0) {
      body = digits + std::string(static_cast<std::size_t>(q), '0');
    } else {
      const mpz_class scale = power_of_ten(static_cast<unsigned long>(-q));
      const mpz_class whole = integer / scale;
      std::string fraction = mpz_class(integer % scale + scale).get_str().substr(1);
      body = whole == 0 ? std::string() : whole.get_str();
      body.append(".").append(fraction);
    }
  } else {
    body = digits.substr(0, 1);
    if (digits.size() > 1) body.append(".").append(digits, 1);
    body += single ? "E" : "D";
    const long exponent = p - 1;
    char text[24];
    std::snprintf(text, sizeof text, "%c%02ld", exponent < 0 ? '-' : '+',
                  exponent < 0 ? -exponent : exponent);
    body.append(text);
  }
  return std::string(1, d.sign) + body;
}

}  // namespace kestrin::reference
