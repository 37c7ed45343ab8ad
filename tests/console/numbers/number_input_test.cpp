// SPDX-License-Identifier: MIT
#include "console/numbers/number_input.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cstdint>
#include <string>

namespace kestrin {
namespace {

// One item taken from the start of the text: the single's bits, the position
// after the separator and the separator, or the error raised.
struct Outcome {
  std::uint32_t bits = 0;
  std::size_t next = 0;
  int separator = 0;
  ErrorNumber error = kNoError;
};

Outcome take(std::string_view text, std::size_t position = 0) {
  try {
    NumberItem item = take_number_item(text, position, FieldType::single);
    return {std::bit_cast<std::uint32_t>(item.value), item.next, item.separator, kNoError};
  } catch (const RunError& e) {
    return {0, 0, 0, e.code};
  }
}

std::uint32_t bits(float f) {
  return std::bit_cast<std::uint32_t>(f);
}

struct ItemRow {
  std::string text;
  std::uint32_t bits;
  ErrorNumber error = kNoError;
};

// One whole item per row: the single's bits, or the error it raises (0 for none).
TEST(NumberInput, WholeItems) {
  const ItemRow rows[] = {
      {"3.4028235E38", 0x7F7FFFFF},  // the largest single
      {"-3.4028235E38", 0xFF7FFFFF},
      {"1E-45", 0x00000001},  // the smallest subnormal, 2^-149
      {"7E-46", 0},           // below half of it: 0, no message
      {"1E-400", 0},
      {"1E-32768", 0},
      {"-0", 0},  // zero is always +0
      {"0E999", 0},
      {"-0.000E-5", 0},
      {".", 0},
      {"", 0},
      {"E5", 0},  // an exponent without digits before it is still 0
      {"-", 0},
      {"1E", bits(1.0f)},
      {"1E+", bits(1.0f)},
      {"1d2", bits(100.0f)},
      {"1D-2", bits(0.01f)},
      {"0.1", 0x3DCCCCCD},
      {".5", bits(0.5f)},
      {"5.", bits(5.0f)},
      {"12.5", bits(12.5f)},
      {"-12.5e-1", bits(-1.25f)},
      {"0000000000000000000000000012.5", bits(12.5f)},
      {"0.000000000000000000000000000125E28", bits(1.25f)},
      {"+7", bits(7.0f)},
      // Decimal to double, then double to single: 1 + 2^-24 lies halfway
      // between two singles; a decimal just above it becomes that double
      // and then rounds to even.
      {"1.00000005960464478", bits(1.0f)},
      {"1.0000000596046449", 0x3F800001},
      // Only 19 significant digits count; the rest set the magnitude.
      {"123456789012345678901234567890", bits(1.23456789012345678e29f)},
      {"1234567890123456789999999999.99999", bits(1.234567890123456789e27f)},
      // Hex and octal forms.
      {"&HFFFF", bits(-1.0f)},
      {"&hffff", bits(-1.0f)},
      {"&H8000", bits(-32768.0f)},
      {"&H7FFF", bits(32767.0f)},
      {"&H10000", bits(65536.0f)},
      {"&HFFFFFFFF", bits(-1.0f)},
      {"&H80000000", bits(-2147483648.0f)},
      {"&H-1", bits(-1.0f)},
      {"&H-FFFF", bits(-65535.0f)},
      {"&H+10", bits(16.0f)},
      {"&O17", bits(15.0f)},
      {"&o17", bits(15.0f)},
      {"&17", bits(15.0f)},
      {"&-17", bits(-15.0f)},
      {"&177777", bits(-1.0f)},
      {"&", 0},
      {"&H", 0},
      {"&H1FFFFFFFF", bits(-1.0f)},  // digits beyond 32 bits are lost
      // Suffixes that qualify are passed over.
      {"5%", bits(5.0f)},
      {"-32768%", bits(-32768.0f)},
      {"32767%", bits(32767.0f)},
      {"%", 0},
      {"2147483647&", bits(2147483647.0f)},
      {"&H7FFFFFFF&", bits(2147483647.0f)},
      {"&HFFFF%", bits(-1.0f)},
      {"1.5#", bits(1.5f)},
      {"1.5!", bits(1.5f)},
      {"1E5!", bits(1e5f)},
      {"12 %", bits(12.0f)},
      {"1.2345@", bits(1.2345f)},
      {"922337203685477@", bits(922337203685477.0f)},
      {"-922337203685477.5@", bits(-922337203685477.5f)},
      // Errors.
      {"3.4028236E38", 0, kOverflow},  // rounds beyond the largest single
      {"1E39", 0, kOverflow},
      {"-1E39", 0, kOverflow},
      {"1E400", 0, kOverflow},  // too large for a double
      {"1.7976931348623159E308", 0, kOverflow},
      {"1E39x", 0, kOverflow},  // found before the separator is looked at
      {"1E400#", 0, kOverflow},
      {"5.5%", 0, kTypeMismatch},
      {"40000%", 0, kTypeMismatch},
      {"-32769%", 0, kTypeMismatch},
      {"1E2%", 0, kTypeMismatch},
      {"-%", 0, kTypeMismatch},  // a sign alone is not an integer form
      {".%", 0, kTypeMismatch},
      {"E%", 0, kTypeMismatch},
      {"2147483648&", 0, kTypeMismatch},
      {"&H80000000&", 0, kTypeMismatch},
      {"&HFFFFFFFF&", 0, kTypeMismatch},
      {"&H10000%", 0, kTypeMismatch},
      {"&H-FFFF%", 0, kTypeMismatch},
      {"1.23456@", 0, kTypeMismatch},
      {"1E2@", 0, kTypeMismatch},
      {"922337203685478@", 0, kTypeMismatch},
      {"&H5@", 0, kTypeMismatch},
      // A suffix that does not qualify is reported before an overflow.
      {"1E400%", 0, kTypeMismatch},
      {std::string(400, '9') + "%", 0, kTypeMismatch},
      {std::string(400, '9') + "@", 0, kTypeMismatch},
      {std::string(400, '9') + "!", 0, kOverflow},
  };
  for (const ItemRow& row : rows) {
    Outcome got = take(row.text);
    EXPECT_EQ(got.error, row.error) << '"' << row.text << '"';
    if (row.error != kNoError) continue;
    EXPECT_EQ(got.bits, row.bits) << '"' << row.text << '"';
    EXPECT_EQ(got.separator, kEndOfLine) << '"' << row.text << '"';
    EXPECT_EQ(got.next, row.text.size()) << '"' << row.text << '"';
  }
}

// Blanks: space, TAB and LF before and after an item; inside a decimal form
// CR too; none inside a hex or octal form.
TEST(NumberInput, BlanksInsideAndAroundItems) {
  const ItemRow rows[] = {
      {"  12 34 ", bits(1234.0f)}, {"- 5", bits(-5.0f)},         {"\t\n1\t0\n0\r", bits(100.0f)},
      {"1\r0", bits(10.0f)},       {"1 . 5 e - 1", bits(0.15f)}, {"1.5 #  ", bits(1.5f)},
  };
  for (const ItemRow& row : rows) {
    Outcome got = take(row.text);
    EXPECT_EQ(got.bits, row.bits) << '"' << row.text << '"';
    EXPECT_EQ(got.separator, kEndOfLine) << '"' << row.text << '"';
  }
}

struct SeparatorRow {
  std::string text;
  std::size_t position;
  std::uint32_t bits;
  int separator;
  std::size_t next;
};

TEST(NumberInput, SeparatorAndPositionHandedBack) {
  const SeparatorRow rows[] = {
      {"12,34", 0, bits(12.0f), ',', 3},
      {"12,34", 3, bits(34.0f), kEndOfLine, 5},
      {"1 , 2", 0, bits(1.0f), ',', 3},
      {"12abc", 0, bits(12.0f), 'a', 3},
      {"abc", 0, 0, 'a', 1},
      {"1.2.3", 0, bits(1.2f), '.', 4},  // the second point stays after a digit
      {"..5", 0, 0, '5', 3},             // and is taken when no digit came first
      {"1E5E3", 0, bits(1e5f), 'E', 4},
      {"1-2", 0, bits(1.0f), '-', 2},
      {"&H5 %", 0, bits(5.0f), '%', 5},  // a hex suffix must follow directly
      {"&H 5", 0, 0, '5', 4},
      {"&H1G", 0, bits(1.0f), 'G', 4},
      {"&8", 0, 0, '8', 2},
      {"\r5", 0, 0, '\r', 1},  // a CR does not begin an item
      {"1#x", 0, bits(1.0f), 'x', 3},
      {"1, 2", 9, 0, kEndOfLine, 4},  // a position past the end is the end
  };
  for (const SeparatorRow& row : rows) {
    Outcome got = take(row.text, row.position);
    EXPECT_EQ(got.error, kNoError) << '"' << row.text << '"';
    EXPECT_EQ(got.bits, row.bits) << '"' << row.text << '"';
    EXPECT_EQ(got.separator, row.separator) << '"' << row.text << '"';
    EXPECT_EQ(got.next, row.next) << '"' << row.text << '"';
  }
}

TEST(NumberInput, ScanDecimalMarksValuesFromTheLargestDoubleUp) {
  // The largest double is 1.79769313486231570815e308: 1.797693134862315710e308
  // is beyond it, 1.797693134862315700e308 below it and rounds to it.
  ScannedDecimal above = scan_decimal(false, 1797693134862315710u, 309, 0);
  EXPECT_TRUE(above.too_large);
  ScannedDecimal below = scan_decimal(true, 1797693134862315700u, 309, 0);
  EXPECT_FALSE(below.too_large);
  EXPECT_EQ(below.value, -DBL_MAX);
  // Zero is +0 whatever the sign and scale.
  ScannedDecimal zero = scan_decimal(true, 0, 30000, 30000);
  EXPECT_FALSE(zero.too_large);
  EXPECT_EQ(std::bit_cast<std::uint64_t>(zero.value), 0u);
  // The scale saturates instead of wrapping.
  EXPECT_TRUE(scan_decimal(false, 1, 2147483647, 32767).too_large);
  EXPECT_EQ(scan_decimal(false, 1, -2147483647 - 1, -32767).value, 0.0);
}

}  // namespace
}  // namespace kestrin
