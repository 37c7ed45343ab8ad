// SPDX-License-Identifier: MIT
// Numeric text form: single and double values to their exact decimal text.
#pragma once

#include <cstdint>
#include <string_view>

namespace kestrin {

enum class NumberKind : std::uint8_t { single_precision, double_precision };

// The text of a number: a sign character (blank or "-") and the body, 2 to 22
// characters. Held inline: converting allocates nothing.
struct NumberText {
  char chars[24];
  std::uint8_t length;
  std::string_view view() const { return {chars, length}; }
};

// For an infinity or a NaN there are no digits (count 0); number_text gives
// those values their own texts.
struct DecimalDigits {
  char sign;        // ' ' or '-'
  char digits[17];  // 1-16 significant digits, no leading or trailing '0' (zero is "0")
  std::uint8_t count;
  int scale;  // value = 0.digits * 10^scale
};

struct RoundedDigits {
  char digits[17];
  std::uint8_t count;
  int exponent;  // exponent of the last digit: value = digits * 10^exponent
};

// The first 16 decimal digits of the value, in effect rounded to 16
// significant digits, trailing zeros dropped.
DecimalDigits decimal_digits(double value);
// The same in a given extended backend (SoftExtended, or X87Extended where
// the program uses it): both give the same digits.
template <class E>
DecimalDigits decimal_digits_in(double value);
// The 1-16 digits of value 0.digits * 10^scale rounded to at most limit
// significant digits (7 for a single, 15 for a double), trailing zeros dropped.
RoundedDigits round_digits(const char* digits, int count, int scale, int limit);

// The number text of a value; a single is passed widened (exactly) to double.
NumberText number_text(double value, NumberKind kind);
// The same in a given extended backend; both give the same text.
template <class E>
NumberText number_text_in(double value, NumberKind kind);

// The record form of a number: the text with its leading blank, if any, removed.
std::string_view record_number_text(const NumberText& text);

}  // namespace kestrin
