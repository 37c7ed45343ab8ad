// SPDX-License-Identifier: MIT
// A slow, exact model of number item input, written apart from the program's
// own conversion: the form is cut into digit strings first, the decimal parts
// come from those strings, and every rounding of the extended, double and
// single formats is done on big integers (a value is m * 2^e). The
// differential test and the fuzz target compare it bit for bit with
// take_number_item.
#pragma once

#include <gmpxx.h>

#include <algorithm>
#include <bit>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace kestrin::reference {

// A non-negative binary value m * 2^e.
struct Binary {
  mpz_class m;
  long e = 0;
};

// A 64-bit integer as a big one (unsigned long may have only 32 bits).
inline mpz_class big_integer(std::uint64_t n) {
  return (mpz_class(static_cast<unsigned long>(n >> 32)) << 32) +
         static_cast<unsigned long>(n & 0xFFFFFFFFu);
}

inline long bit_length(const mpz_class& m) {
  return m == 0 ? 0 : static_cast<long>(mpz_sizeinbase(m.get_mpz_t(), 2));
}

// m >> shift rounded to nearest, ties to even (shift > 0).
inline mpz_class shift_round_even(const mpz_class& m, long shift) {
  mpz_class q = m >> static_cast<mp_bitcnt_t>(shift);
  mpz_class r = m - (q << static_cast<mp_bitcnt_t>(shift));
  mpz_class half = mpz_class(1) << static_cast<mp_bitcnt_t>(shift - 1);
  if (r > half || (r == half && mpz_odd_p(q.get_mpz_t()))) ++q;
  return q;
}

// Rounds to a format of `precision` significant bits whose smallest step is
// 2^min_step (no upper bound: the caller checks the range).
inline Binary round_to_format(const Binary& x, long precision, long min_step) {
  if (x.m == 0) return {0, 0};
  long step = std::max(x.e + bit_length(x.m) - precision, min_step);
  if (step <= x.e) return x;
  return {shift_round_even(x.m, step - x.e), step};
}

// The 64-bit-significand format: its exponent range is far beyond anything
// met here, so only the precision matters.
inline Binary round_extended(const Binary& x) {
  return round_to_format(x, 64, -100000);
}

// 10^n (n may be negative) rounded to 64 significant bits, nearest even.
inline Binary extended_power_of_ten(int n) {
  mpz_class p;
  mpz_ui_pow_ui(p.get_mpz_t(), 10, static_cast<unsigned long>(n < 0 ? -n : n));
  if (n >= 0) return round_extended({p, 0});
  // 1 / 10^|n|: q = floor(2^s / p) with 65 bits, then the remainder decides.
  long s = bit_length(p) + 64;
  mpz_class num = mpz_class(1) << static_cast<mp_bitcnt_t>(s);
  mpz_class q = num / p;
  mpz_class r = num - q * p;
  // 2^s / p is never a tie at any position (p has the factor 5), so a sticky
  // bit from the remainder settles the rounding of the 65-bit quotient.
  q = (q << 1) | (r != 0 ? 1 : 0);
  return round_extended({q, -s - 1});
}

inline const Binary& cached_power(int n) {
  static std::map<int, Binary> cache;
  auto it = cache.find(n);
  if (it == cache.end()) it = cache.emplace(n, extended_power_of_ten(n)).first;
  return it->second;
}

inline bool at_least(const Binary& x, const mpz_class& m, long e) {
  if (x.e >= e) return (x.m << static_cast<mp_bitcnt_t>(x.e - e)) >= m;
  return x.m >= (m << static_cast<mp_bitcnt_t>(e - x.e));
}

struct Scanned {
  double value = 0;
  bool too_large = false;
};

// The decimal value M * 10^k (k = E + P - 19 clamped to -346..314) with the
// products of the octal digits of |k| rounded as the extended format does.
inline Scanned scan(bool negative, std::uint64_t significand, long long point_place,
                    long long exponent) {
  if (significand == 0) return {};
  long long k = std::clamp(exponent + point_place - 19, -346LL, 314LL);
  Binary x{big_integer(significand), 0};
  long long a = k < 0 ? -k : k;
  for (int weight = 1; a != 0; a /= 8, weight *= 8) {
    int digit = static_cast<int>(a % 8);
    if (digit == 0) continue;
    const Binary& c = cached_power(static_cast<int>(k < 0 ? -digit * weight : digit * weight));
    x = round_extended({x.m * c.m, x.e + c.e});
  }
  mpz_class largest = (mpz_class(1) << 53) - 1;  // the largest double is this times 2^971
  if (at_least(x, largest, 971)) return {0, true};
  Binary d = round_to_format(x, 53, -1074);
  double v = std::ldexp(d.m.get_d(), static_cast<int>(d.e));
  return {negative ? -v : v, false};
}

// The form as it was typed, cut into its digit strings.
struct DecimalText {
  bool consumed = false;
  bool negative = false;
  bool point = false;
  bool exponent_letter = false;
  bool exponent_negative = false;
  std::string integer_digits, fraction_digits, exponent_digits;
};

struct Result {
  int error = 0;  // 6 or 13, or 0
  std::uint32_t bits = 0;
  std::size_t next = 0;
  int separator = 0;  // -1 at the end of the line
  bool operator==(const Result&) const = default;
};

inline Result take(std::string_view line, std::size_t position) {
  const std::size_t n = line.size();
  std::size_t i = std::min(position, n);
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n'; };
  auto form_blank = [&](char c) { return blank(c) || c == '\r'; };
  auto digit = [](char c) { return c >= '0' && c <= '9'; };
  while (i < n && blank(line[i])) ++i;

  // Integer forms and their values for the suffix rules.
  bool is_radix = i < n && line[i] == '&';
  mpz_class radix_v;
  bool radix_negative = false;
  DecimalText t;
  Scanned s;
  if (is_radix) {
    ++i;
    int base = 8;
    if (i < n && (line[i] == 'h' || line[i] == 'H'))
      base = 16, ++i;
    else if (i < n && (line[i] == 'o' || line[i] == 'O'))
      ++i;
    if (i < n && (line[i] == '-' || line[i] == '+')) radix_negative = line[i++] == '-';
    std::string digits;
    while (i < n) {
      char c = line[i];
      bool ok =
          base == 16 ? std::isxdigit(static_cast<unsigned char>(c)) != 0 : (c >= '0' && c <= '7');
      if (!ok) break;
      digits += c;
      ++i;
    }
    if (!digits.empty()) radix_v.set_str(digits, base);
    radix_v = radix_v % (mpz_class(1) << 32);  // digits beyond 32 bits are lost
  } else {
    // Positions of the characters of the form; blanks between them vanish.
    auto next_char = [&](std::size_t j) {
      while (j < n && form_blank(line[j])) ++j;
      return j;
    };
    std::size_t j = i;
    auto accept = [&] {
      t.consumed = true;
      i = next_char(j + 1);
      j = i;
    };
    if (j < n && (line[j] == '+' || line[j] == '-')) {
      t.negative = line[j] == '-';
      accept();
    }
    bool stop = false;
    while (j < n && !stop) {
      char c = line[j];
      if (digit(c)) {
        (t.point ? t.fraction_digits : t.integer_digits) += c;
        accept();
      } else if (c == '.' && !t.point) {
        t.point = true;
        accept();
      } else if (c == '.') {
        if (t.integer_digits.empty() && t.fraction_digits.empty()) accept();
        stop = true;
      } else {
        break;
      }
    }
    if (!stop && j < n && std::string_view("EeDd").find(line[j]) != std::string_view::npos) {
      t.exponent_letter = true;
      accept();
      if (j < n && (line[j] == '+' || line[j] == '-')) {
        t.exponent_negative = line[j] == '-';
        accept();
      }
      while (j < n && digit(line[j])) {
        t.exponent_digits += line[j];
        accept();
      }
    }
    if (t.consumed) {
      // Significant digits from the first non-zero one on.
      std::string whole = t.integer_digits + t.fraction_digits;
      std::size_t first = whole.find_first_not_of('0');
      if (first != std::string::npos) {
        std::string significant = whole.substr(first);
        long long place =
            static_cast<long long>(t.integer_digits.size()) - static_cast<long long>(first);
        std::string m19 = significant.substr(0, 19);
        m19.resize(19, '0');
        mpz_class m(m19, 10);
        mpz_class e;
        if (!t.exponent_digits.empty()) e.set_str(t.exponent_digits, 10);
        if (e > 32767) e = 32767;
        long long exponent = e.get_si() * (t.exponent_negative ? -1 : 1);
        std::uint64_t m64 = (static_cast<std::uint64_t>(mpz_class(m >> 32).get_ui()) << 32) |
                            mpz_class(m & 0xFFFFFFFFu).get_ui();
        s = scan(t.negative, m64, place, exponent);
      }
    }
  }

  double value;
  if (is_radix) {
    std::uint32_t v = static_cast<std::uint32_t>(radix_v.get_ui());
    long long signed_v;
    if (radix_negative)
      signed_v = -static_cast<long long>(v);
    else if (v < 65536)
      signed_v = v >= 32768 ? v - 65536LL : v;
    else
      signed_v = v >= 0x80000000u ? v - 0x100000000LL : v;
    if (signed_v < -2147483648LL) signed_v += 0x100000000LL;  // -v wraps as a 32-bit number
    value = static_cast<double>(signed_v);
  } else {
    value = s.value;
  }

  Result r;
  if (i < n) {
    char c = line[i];
    if (c == '!' || c == '#') {
      ++i;
    } else if (c == '%' || c == '&' || c == '@') {
      bool integer_form = is_radix || !t.consumed ||
                          (!t.point && !t.exponent_letter && !(t.integer_digits.empty()));
      bool ok;
      if (c == '%') {
        ok = integer_form && !s.too_large && value >= -32768 && value <= 32767;
      } else if (c == '&') {
        ok = integer_form && !s.too_large && value >= -2147483648.0 && value <= 2147483647.0 &&
             !(is_radix && radix_v >= mpz_class(1) << 31);
      } else {
        ok = !is_radix && !t.exponent_letter && t.fraction_digits.size() <= 4 && !s.too_large;
        if (ok) {
          // value * 10000 rounded to an integer, ties to even, must fit 64 bits.
          mpq_class p = mpq_class(value) * 10000;
          mpz_class fl;
          mpz_fdiv_q(fl.get_mpz_t(), p.get_num_mpz_t(), p.get_den_mpz_t());
          mpq_class frac = p - fl;
          mpz_class rounded = fl;
          if (frac > mpq_class(1, 2) || (frac == mpq_class(1, 2) && mpz_odd_p(fl.get_mpz_t())))
            ++rounded;
          mpz_class limit = mpz_class(1) << 63;
          ok = rounded >= -limit && rounded < limit;
        }
      }
      if (!ok) return {13, 0, 0, 0};
      ++i;
    }
  }
  if (s.too_large) return {6, 0, 0, 0};

  // Double to single.
  mpq_class exact(value);
  mpq_class magnitude = abs(exact);
  Binary b;
  if (magnitude != 0) {
    // A double is an integer times 2^-1074.
    mpq_class scaled = magnitude * mpq_class(mpz_class(1) << 1074);
    b = {scaled.get_num(), -1074};
  }
  Binary f = round_to_format(b, 24, -149);
  if (f.m != 0 && f.e + bit_length(f.m) - 1 >= 128) return {6, 0, 0, 0};
  float single = std::ldexp(static_cast<float>(f.m.get_ui()), static_cast<int>(f.e));
  if (std::signbit(value)) single = -single;  // a negative value too small for a double is -0
  r.bits = std::bit_cast<std::uint32_t>(single);

  while (i < n && blank(line[i])) ++i;
  if (i >= n) {
    r.next = n;
    r.separator = -1;
  } else {
    r.next = i + 1;
    r.separator = static_cast<unsigned char>(line[i]);
  }
  return r;
}

}  // namespace kestrin::reference
