// SPDX-License-Identifier: MIT
// Number input: one typed number item to the value of its field.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "console/errors/run_error.h"
#include "console/numbers/extended.h"

namespace kestrin {

enum class FieldType : std::uint8_t { text, single };

constexpr int kEndOfLine = -1;

struct NumberItem {
  float value;
  std::size_t next;  // position after the separator
  int separator;     // the separator byte (',' or another), or kEndOfLine
};

// Reads the number item starting at position. Raises 6 (too large) or 13 (a
// type suffix the number does not qualify for).
NumberItem take_number_item(std::string_view line, std::size_t position, FieldType type,
                            CallSite site = CallSite::current());

// The same in a given extended backend; both give the same item.
template <class E>
NumberItem take_number_item_in(std::string_view line, std::size_t position, FieldType type,
                               CallSite site);

struct ScannedDecimal {
  double value;
  bool too_large;
};

// Decimal parts to double: M is the 19-digit significand, P the place of the
// point relative to the first significant digit, E the exponent.
ScannedDecimal scan_decimal(bool negative, std::uint64_t significand, int point_place,
                            int exponent);

// The same in a given extended backend; both give the same value.
template <class E>
ScannedDecimal scan_decimal_in(bool negative, std::uint64_t significand, int point_place,
                               int exponent);

}  // namespace kestrin
