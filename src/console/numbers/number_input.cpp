// SPDX-License-Identifier: MIT
// Number input: one typed number item (decimal, "&H" hex, "&O"/"&" octal,
// with an optional type suffix) to the single-precision value of its field.
//
// Decimal text becomes a 19-digit integer significand and a power of ten;
// the power is applied by at most three extended-precision multiplications
// from a table, so the cost does not depend on the length of the text.
#include "console/numbers/number_input.h"

#include <algorithm>
#include <array>
#include <cfloat>

#include "console/numbers/powers_of_ten.h"

namespace kestrin {
namespace {

constexpr int kSignificantDigits = 19;
constexpr int kExponentLimit = 32767;
constexpr int kScaleMin = -346;
constexpr int kScaleMax = 314;
// P is held within this bound: any |P| beyond 32767 + 346 + 19 clamps the
// scale the same way, so the bound never changes a result, and it keeps the
// counters away from int overflow on absurdly long lines.
constexpr int kPointPlaceLimit = 100000;

bool is_blank(char c) {
  return c == ' ' || c == '\t' || c == '\n';
}
// Inside a decimal form a CR is a blank as well.
bool is_form_blank(char c) {
  return is_blank(c) || c == '\r';
}
bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// What a decimal form left behind, beyond the parts scan_decimal needs: the
// flags and the count of digits after the point used by the suffix rules.
struct DecimalForm {
  bool negative = false;
  std::uint64_t significand = 0;  // < 10^19 once padded
  int point_place = 0;            // |P| <= kPointPlaceLimit
  int exponent = 0;               // |E| <= 32767
  bool consumed = false;          // at least one character belonged to the form
  bool digit_seen = false;
  bool point_seen = false;
  bool exponent_seen = false;
  int fraction_digits = 0;  // digits after the point, held at kPointPlaceLimit
};

// Reads a decimal form from position and leaves position after it (after the
// blanks that followed its last character). Only the first 19 significant
// digits enter M; later ones are dropped, not rounded, but integer-part digits
// still move P. M is padded on the right to exactly 19 digits.
DecimalForm read_decimal(std::string_view line, std::size_t& position) {
  DecimalForm form;
  std::size_t p = position;
  auto at = [&](std::size_t i) { return i < line.size() ? line[i] : '\0'; };
  auto take = [&] {
    ++p;
    form.consumed = true;
    while (p < line.size() && is_form_blank(line[p])) ++p;
  };

  if (at(p) == '+' || at(p) == '-') {
    form.negative = at(p) == '-';
    take();
  }
  int counted = 0;
  bool ended = false;
  for (;;) {
    char c = at(p);
    if (p < line.size() && is_digit(c)) {
      int digit = c - '0';
      form.digit_seen = true;
      if (form.point_seen)
        form.fraction_digits = std::min(form.fraction_digits + 1, kPointPlaceLimit);
      if (counted == 0 && digit == 0) {
        if (form.point_seen) form.point_place = std::max(form.point_place - 1, -kPointPlaceLimit);
      } else {
        if (counted < kSignificantDigits) {
          form.significand = form.significand * 10 + static_cast<unsigned>(digit);
          ++counted;
        }
        if (!form.point_seen) form.point_place = std::min(form.point_place + 1, kPointPlaceLimit);
      }
      take();
    } else if (c == '.' && p < line.size()) {
      if (form.point_seen) {
        // A second point ends the form; it is part of it only when no digit came first.
        if (!form.digit_seen) take();
        ended = true;
        break;
      }
      form.point_seen = true;
      take();
    } else {
      break;
    }
  }
  for (int i = counted; i < kSignificantDigits; ++i) form.significand *= 10;

  char c = at(p);
  if (!ended && p < line.size() && (c == 'E' || c == 'e' || c == 'D' || c == 'd')) {
    form.exponent_seen = true;
    take();
    bool exponent_negative = false;
    if (at(p) == '+' || at(p) == '-') {
      exponent_negative = at(p) == '-';
      take();
    }
    while (p < line.size() && is_digit(line[p])) {
      form.exponent = std::min(form.exponent * 10 + (line[p] - '0'), kExponentLimit);
      take();
    }
    if (exponent_negative) form.exponent = -form.exponent;
  }
  position = p;
  return form;
}

// A hex or octal form: v is the digits modulo 2^32 (digits beyond 32 bits
// are not an error; the high bits are lost).
struct RadixForm {
  std::uint32_t digits = 0;
  bool negative = false;
};

int radix_digit(char c, unsigned radix) {
  int d = -1;
  if (c >= '0' && c <= '9') d = c - '0';
  if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
  if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
  return d < static_cast<int>(radix) ? d : -1;
}

// Position is at the "&". No blanks are allowed anywhere in the form.
RadixForm read_radix(std::string_view line, std::size_t& position) {
  RadixForm form;
  std::size_t p = position + 1;
  unsigned radix = 8;
  if (p < line.size() && (line[p] == 'H' || line[p] == 'h')) {
    radix = 16;
    ++p;
  } else if (p < line.size() && (line[p] == 'O' || line[p] == 'o')) {
    ++p;
  }
  if (p < line.size() && (line[p] == '+' || line[p] == '-')) {
    form.negative = line[p] == '-';
    ++p;
  }
  for (int d; p < line.size() && (d = radix_digit(line[p], radix)) >= 0; ++p)
    form.digits = form.digits * radix + static_cast<unsigned>(d);
  position = p;
  return form;
}

// Below 65536 the digits are a signed 16-bit number, otherwise a signed
// 32-bit one; a minus sign gives -v as a 32-bit number.
std::int32_t radix_value(RadixForm form) {
  if (form.negative) return static_cast<std::int32_t>(0u - form.digits);
  if (form.digits < 65536) return static_cast<std::int16_t>(form.digits);
  return static_cast<std::int32_t>(form.digits);
}

bool is_integer_form(const DecimalForm& form) {
  return !form.consumed || (form.digit_seen && !form.point_seen && !form.exponent_seen);
}

// Whether a decimal value qualifies for the suffix "%", "&" or "@".
template <class E>
bool decimal_qualifies(char suffix, const DecimalForm& form, ScannedDecimal scanned) {
  if (scanned.too_large) return false;
  double v = scanned.value;
  switch (suffix) {
    case '%':
      return is_integer_form(form) && v >= -32768.0 && v <= 32767.0;
    case '&':
      return is_integer_form(form) && v >= -2147483648.0 && v <= 2147483647.0;
    default: {
      if (form.exponent_seen || form.fraction_digits > 4) return false;
      // A double times 10000 needs at most 53 + 14 bits, so the product is exact
      // in the extended format; rounded to an integer it must fit in 64 bits
      // (2^63 - 0.5 would round up to 2^63, and nothing lies between it and 2^63 - 1).
      const E scaled = E::from(v) * power_of_ten<E>(0, 4, false);
      return scaled >= E::from_parts(true, std::uint64_t{1} << 63, 63) &&
             scaled <= E::from(std::uint64_t{0x7FFFFFFFFFFFFFFF});
    }
  }
}

bool radix_qualifies(char suffix, RadixForm form) {
  std::int32_t v = radix_value(form);
  switch (suffix) {
    case '%':
      return v >= -32768 && v <= 32767;
    case '&':
      return form.digits < 0x80000000u;
    default:
      return false;  // the currency suffix belongs to decimal forms only
  }
}

std::size_t skip_blanks(std::string_view line, std::size_t p) {
  while (p < line.size() && is_blank(line[p])) ++p;
  return p;
}

}  // namespace

// M is exact in the extended format (M < 2^64). The scale is clamped to
// -346..314, so |x| stays within 10^-328..10^334: no product leaves the
// extended range, and each of the at most three products rounds once.
template <class E>
ScannedDecimal scan_decimal_in(bool negative, std::uint64_t significand, int point_place,
                               int exponent) {
  if (significand == 0) return {0.0, false};
  long long scale = static_cast<long long>(exponent) + point_place - kSignificantDigits;
  scale = std::clamp<long long>(scale, kScaleMin, kScaleMax);
  bool negative_scale = scale < 0;
  unsigned magnitude = static_cast<unsigned>(negative_scale ? -scale : scale);

  const E x = scale_by_power_of_ten(E::from(significand), magnitude, negative_scale);
  if (x >= E::from(DBL_MAX)) return {0.0, true};
  double value = round_to_double(x);
  return {negative ? -value : value, false};
}

template ScannedDecimal scan_decimal_in<SoftExtended>(bool, std::uint64_t, int, int);
#if KESTRIN_EXTENDED_IS_X87
template ScannedDecimal scan_decimal_in<X87Extended>(bool, std::uint64_t, int, int);
#endif

ScannedDecimal scan_decimal(bool negative, std::uint64_t significand, int point_place,
                            int exponent) {
  return scan_decimal_in<Extended>(negative, significand, point_place, exponent);
}

template <class E>
NumberItem take_number_item_in(std::string_view line, std::size_t position, FieldType,
                               CallSite site) {
  std::size_t p = skip_blanks(line, std::min(position, line.size()));

  // Either form ends as a double (exact for hex and octal); a too-large
  // decimal is only reported after the suffix.
  bool radix = p < line.size() && line[p] == '&';
  DecimalForm decimal;
  RadixForm hex_or_octal;
  ScannedDecimal scanned{0.0, false};
  if (radix) {
    hex_or_octal = read_radix(line, p);
    scanned.value = radix_value(hex_or_octal);
  } else {
    decimal = read_decimal(line, p);
    if (decimal.consumed)
      scanned = scan_decimal_in<E>(decimal.negative, decimal.significand, decimal.point_place,
                                   decimal.exponent);
  }

  if (p < line.size()) {
    char suffix = line[p];
    if (suffix == '!' || suffix == '#') {
      ++p;
    } else if (suffix == '%' || suffix == '&' || suffix == '@') {
      bool ok = radix ? radix_qualifies(suffix, hex_or_octal)
                      : decimal_qualifies<E>(suffix, decimal, scanned);
      if (!ok) raise_error(kTypeMismatch, site);
      ++p;
    }
  }

  if (scanned.too_large) raise_error(kOverflow, site);
  // Every number field is single precision: the double is rounded once more.
  float value = store_single(E::from(scanned.value), site);

  p = skip_blanks(line, p);
  if (p >= line.size()) return {value, line.size(), kEndOfLine};
  return {value, p + 1, static_cast<unsigned char>(line[p])};
}

template NumberItem take_number_item_in<SoftExtended>(std::string_view, std::size_t, FieldType,
                                                      CallSite);
#if KESTRIN_EXTENDED_IS_X87
template NumberItem take_number_item_in<X87Extended>(std::string_view, std::size_t, FieldType,
                                                     CallSite);
#endif

NumberItem take_number_item(std::string_view line, std::size_t position, FieldType type,
                            CallSite site) {
  return take_number_item_in<Extended>(line, position, type, site);
}

}  // namespace kestrin
