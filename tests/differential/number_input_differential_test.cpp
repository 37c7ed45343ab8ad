// SPDX-License-Identifier: MIT
// take_number_item and scan_decimal against the exact big-integer model,
// bit for bit, over random texts aimed at the places where conversions go
// wrong: ties of the double and single roundings, the range limits of both
// formats, subnormals, long significands, every scale, and the integer forms.
#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>

#include "console/numbers/number_input.h"
#include "differential/number_input_reference.h"
#include "support/random_count.h"
#if KESTRIN_EXTENDED_IS_X87
#include "console/numbers/x87_extended.h"
#endif

namespace kestrin {
namespace {

reference::Result run(std::string_view line, std::size_t position) {
  try {
    NumberItem item = take_number_item(line, position, FieldType::single);
    return {0, std::bit_cast<std::uint32_t>(item.value), item.next, item.separator};
  } catch (const RunError& e) {
    return {static_cast<int>(e.code), 0, 0, 0};
  }
}

std::string show(const reference::Result& r) {
  char text[96];
  std::snprintf(text, sizeof text, "error %d bits %08X next %zu separator %d", r.error, r.bits,
                r.next, r.separator);
  return text;
}

// Text generators. Each returns one item text; they share one engine so a run
// is reproducible from its seed.
class Generator {
 public:
  explicit Generator(std::uint64_t seed) : rng_(seed) {}

  int uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
  bool chance(int percent) { return uniform(0, 99) < percent; }
  char pick(std::string_view from) {
    return from[static_cast<std::size_t>(uniform(0, static_cast<int>(from.size()) - 1))];
  }

  // Digits 1-30, a point anywhere (or none), an exponent anywhere in range.
  std::string decimal() {
    std::string digits;
    int count = chance(20) ? (chance(50) ? 19 : 30) : uniform(1, 30);
    for (int i = 0; i < count; ++i) digits += static_cast<char>('0' + uniform(0, 9));
    if (chance(70) && digits[0] == '0') digits[0] = static_cast<char>('1' + uniform(0, 8));
    std::string text;
    if (chance(30)) text += pick("+-");
    int point = chance(20) ? -1 : uniform(0, count);
    for (int i = 0; i <= count; ++i) {
      if (i == point) text += '.';
      if (i < count) text += digits[static_cast<std::size_t>(i)];
    }
    // Half of the exponents within the single range, half anywhere.
    if (chance(85)) text += exponent(chance(50) ? uniform(-60, 45) : uniform(-420, 400));
    return decorate(text);
  }

  std::string exponent(int value) {
    std::string text(1, pick("EeDd"));
    if (value < 0 || chance(20)) text += value < 0 ? '-' : '+';
    if (chance(3)) return text + (chance(50) ? "" : "99999999");  // no digits, or saturation
    if (chance(5)) text += "000";
    return text + std::to_string(std::abs(value));
  }

  // x in scientific notation with `digits` significant digits.
  static std::string decimal_text(const reference::Binary& x, int digits) {
    mpf_class v(x.m, 256);
    if (x.e >= 0)
      mpf_mul_2exp(v.get_mpf_t(), v.get_mpf_t(), static_cast<mp_bitcnt_t>(x.e));
    else
      mpf_div_2exp(v.get_mpf_t(), v.get_mpf_t(), static_cast<mp_bitcnt_t>(-x.e));
    char text[96];
    gmp_snprintf(text, sizeof text, "%.*Fe", digits - 1, v.get_mpf_t());
    return text;
  }

  // A decimal near x: its p-digit text, sometimes one unit off in the last digit.
  std::string near(const reference::Binary& x) {
    std::string s = decimal_text(x, uniform(6, 30));
    if (chance(40)) {
      std::size_t e = s.find('e');
      std::size_t last = e - 1;
      char& d = s[last];
      if (d > '0' && d < '9') d = static_cast<char>(d + (chance(50) ? 1 : -1));
    }
    return decorate(s);
  }

  // The exact value of a binary format's bits; an all-ones exponent reads as
  // the next power of two, the top of the range.
  static reference::Binary value_of(std::uint64_t bits, int fraction_bits, int bias) {
    const std::uint64_t fraction = bits & ((std::uint64_t{1} << fraction_bits) - 1);
    const long field = static_cast<long>(bits >> fraction_bits);
    if (field == 0) return {reference::big_integer(fraction), 1L - bias - fraction_bits};
    return {reference::big_integer(fraction | std::uint64_t{1} << fraction_bits),
            field - bias - fraction_bits};
  }
  static reference::Binary sum(const reference::Binary& a, const reference::Binary& b) {
    const long e = std::min(a.e, b.e);
    return {(a.m << static_cast<mp_bitcnt_t>(a.e - e)) + (b.m << static_cast<mp_bitcnt_t>(b.e - e)),
            e};
  }
  // Halfway between the value of bits and the next one up (exact).
  static reference::Binary midpoint(std::uint64_t bits, int fraction_bits, int bias) {
    reference::Binary s =
        sum(value_of(bits, fraction_bits, bias), value_of(bits + 1, fraction_bits, bias));
    --s.e;
    return s;
  }

  // Halfway between a single and the next one up: a tie for the single rounding.
  std::string single_tie() {
    std::uint32_t bits;
    int kind = uniform(0, 3);
    if (kind == 0)
      bits = 0x7F7FFFFFu - static_cast<std::uint32_t>(uniform(0, 3));  // the top
    else if (kind == 1)
      bits = static_cast<std::uint32_t>(uniform(0, 0x00FFFFFF));  // subnormal
    else
      bits = static_cast<std::uint32_t>(uniform(0, 0x7F7FFFFE));
    return near(midpoint(bits, 23, 127));
  }

  // Halfway between two doubles: a tie for the double rounding.
  std::string double_tie() {
    std::uint64_t bits;
    int kind = uniform(0, 3);
    if (kind == 0)
      bits = std::uint64_t{0x7FEFFFFFFFFFFFFF} - static_cast<std::uint64_t>(uniform(0, 3));
    else if (kind == 1)
      bits = std::uniform_int_distribution<std::uint64_t>(0, std::uint64_t{1} << 52)(rng_);
    else
      bits =
          std::uniform_int_distribution<std::uint64_t>(0, std::uint64_t{0x7FEFFFFFFFFFFFFE})(rng_);
    return near(midpoint(bits, 52, 1023));
  }

  // Half a double step beside a single tie: the value where the double
  // rounding decides whether the single rounding sees a tie, so that the
  // 19th significant digit (dropped, not rounded, after it) matters.
  std::string beside_single_tie() {
    std::uint32_t bits = static_cast<std::uint32_t>(uniform(0x00800000, 0x7F7FFFFE));
    const reference::Binary tie = midpoint(bits, 23, 127);
    const long exponent = reference::bit_length(tie.m) + tie.e;  // tie < 2^exponent
    const reference::Binary half_step{mpz_class(1), exponent - 54};
    reference::Binary x = sum(tie, half_step);
    if (chance(50)) {
      x = sum(tie, {mpz_class(-1), exponent - 54});
    }
    return decimal_text(x, uniform(19, 30));
  }

  std::string radix() {
    std::string text = "&";
    int base = uniform(0, 2);
    if (base == 0) text += pick("Hh");
    if (base == 1) text += pick("Oo");
    if (chance(20)) text += pick("+-");
    int count = uniform(0, 13);
    for (int i = 0; i < count; ++i)
      text += base == 0 ? pick("0123456789ABCDEFabcdef") : pick("01234567");
    if (chance(30)) text += pick("%&@!#");
    return text;
  }

  // Short texts from the form's own alphabet, for the structure of the form.
  std::string scrambled() {
    std::string text;
    int length = uniform(0, 12);
    for (int i = 0; i < length; ++i) text += pick("0123456789.+-eEdD &HhOo%!#@,\t\r\nx");
    return text;
  }

  // Blanks inside the form, a suffix, a separator and more after it.
  std::string decorate(std::string text) {
    if (chance(10))
      text.insert(static_cast<std::size_t>(uniform(1, static_cast<int>(text.size()))), 1,
                  pick(" \t\n\r"));
    if (chance(15)) text += pick("%&@!#");
    if (chance(10)) text += pick(", x");
    return text;
  }

  std::mt19937_64& engine() { return rng_; }

 private:
  std::mt19937_64 rng_;
};

TEST(NumberInputDifferential, ScanDecimalAgreesOnRandomParts) {
  Generator g(20261222);
  std::uniform_int_distribution<std::uint64_t> significand(1, 9999999999999999999ull);
  const std::int64_t kCases = testing::random_count(1000000);
  int mismatches = 0;
  for (std::int64_t i = 0; i < kCases; ++i) {
    std::uint64_t m = significand(g.engine());
    if (g.chance(10)) m = m / 1000000000000 * 1000000000000;  // short significands
    int point_place = g.uniform(-60, 60);
    int exponent = g.uniform(-420, 420);
    if (g.chance(2)) exponent = g.chance(50) ? 32767 : -32767;
    bool negative = g.chance(50);
    ScannedDecimal got = scan_decimal(negative, m, point_place, exponent);
    reference::Scanned want = reference::scan(negative, m, point_place, exponent);
    auto agrees = [&](ScannedDecimal s) {
      return s.too_large == want.too_large &&
             (s.too_large ||
              std::bit_cast<std::uint64_t>(s.value) == std::bit_cast<std::uint64_t>(want.value));
    };
    // Both backends, whichever Extended is.
    bool same =
        agrees(got) && agrees(scan_decimal_in<SoftExtended>(negative, m, point_place, exponent));
#if KESTRIN_EXTENDED_IS_X87
    same = same && agrees(scan_decimal_in<X87Extended>(negative, m, point_place, exponent));
#endif
    if (!same && ++mismatches <= 10)
      ADD_FAILURE() << "M " << m << " P " << point_place << " E " << exponent << ": got "
                    << got.value << (got.too_large ? " (too large)" : "") << ", want " << want.value
                    << (want.too_large ? " (too large)" : "");
  }
  EXPECT_EQ(mismatches, 0) << "of " << kCases;
}

TEST(NumberInputDifferential, TakeNumberItemAgreesOnRandomTexts) {
  Generator g(1222);
  const std::int64_t kCases = testing::random_count(1000000);
  int mismatches = 0, errors = 0;
  auto start = std::chrono::steady_clock::now();
  for (std::int64_t i = 0; i < kCases; ++i) {
    std::string text;
    switch (static_cast<int>(i % 8)) {
      case 0:
      case 1:
      case 2:
        text = g.decimal();
        break;
      case 3:
        text = g.single_tie();
        break;
      case 4:
        text = i % 16 == 4 ? g.double_tie() : g.beside_single_tie();
        break;
      case 5:
        text = g.radix();
        break;
      case 6:
        text = g.scrambled();
        break;
      default:
        text = g.near({mpz_class(g.uniform(1, 1 << 30)), g.uniform(-1090, 1030)});
        break;
    }
    std::size_t position = 0;
    if (g.chance(5)) {
      text = "7, " + text;
      position = 3;
    }
    reference::Result want = reference::take(text, position);
    reference::Result got = run(text, position);
    errors += want.error != 0;
    if (!(got == want) && ++mismatches <= 10)
      ADD_FAILURE() << '"' << text << "\": got " << show(got) << ", want " << show(want);
  }
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(mismatches, 0) << "of " << kCases;
  std::printf("%lld texts compared (%d raise an error) in %.2f s\n", static_cast<long long>(kCases),
              errors, seconds);
}

}  // namespace
}  // namespace kestrin
