// SPDX-License-Identifier: MIT
#include "console/numbers/number_text.h"

#include "console/numbers/extended.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <random>
#include <string>

namespace kestrin {
namespace {

// Copies the characters into a string, because the view looks into a NumberText temporary that is
// gone once the statement ends.
std::string text_of(double value, NumberKind kind) {
  return std::string(number_text(value, kind).view());
}
// Widening a float to double is exact, so the digits printed are those of the single itself; the
// kind alone selects the shorter 7-digit limit and the letter E for the exponent.
std::string single_text(float value) {
  return text_of(static_cast<double>(value), NumberKind::single_precision);
}
std::string double_text(double value) {
  return text_of(value, NumberKind::double_precision);
}

// The value in both kinds, each the nearest to the written number, with the
// record-form texts (no leading blank). A null single text: no such single.
struct Example {
  // Both numbers are kept because the float is rounded separately from the written decimal:
  // widening it gives a different double, so the two texts can differ beyond the digit limit.
  float single_value;
  double double_value;
  const char* single_record;
  const char* double_record;
};
// Pasting the f suffix makes the compiler round the decimal straight to float rather than through
// double. The literal needs a point or an exponent, since 1f is not valid C++.
#define BOTH(literal) literal##f, literal
// The rows pin down where the fixed form ends: up to 7 digits before or after the point for
// singles, 15 for doubles, counted after trailing zeros are dropped. So 0.01 as a single stays
// .01, while 0.01234567 needs 8 places and turns to 1.234567E-02. As doubles, 1E+14 has 15 digits
// and stays fixed, and 1E+15 becomes 1D+15.
const Example kExamples[] = {
    {BOTH(0.0), "0", "0"},
    {BOTH(-0.0), "0", "0"},
    {BOTH(1.0), "1", "1"},
    {BOTH(-1.0), "-1", "-1"},
    {BOTH(0.5), ".5", ".5"},
    {BOTH(-0.25), "-.25", "-.25"},
    {BOTH(0.1234), ".1234", ".1234"},
    {BOTH(1234567.0), "1234567", "1234567"},
    {BOTH(12345678.0), "1.234568E+07", "12345678"},
    {BOTH(16777216.0), "1.677722E+07", "16777216"},
    {BOTH(0.01), ".01", ".01"},
    {BOTH(0.001), ".001", ".001"},
    {BOTH(0.0001), ".0001", ".0001"},
    {BOTH(1E-5), ".00001", ".00001"},
    {BOTH(1E-7), ".0000001", ".0000001"},
    {BOTH(1E-8), "1E-08", ".00000001"},
    {BOTH(1.5E-7), "1.5E-07", ".00000015"},
    {BOTH(0.01234567), "1.234567E-02", ".01234567"},
    {BOTH(1E+7), "1E+07", "10000000"},
    {BOTH(1E+14), "1E+14", "100000000000000"},
    {BOTH(1E+15), "1E+15", "1D+15"},
    {BOTH(1E+16), "1E+16", "1D+16"},
    {BOTH(1E+17), "1E+17", "1D+17"},
    {1.0f / 3.0f, 1.0 / 3.0, ".3333333", ".333333333333333"},
    {2.0f / 3.0f, 2.0 / 3.0, ".6666667", ".666666666666667"},
    {BOTH(123456.789), "123456.8", "123456.789"},
    {BOTH(-0.0005), "-.0005", "-.0005"},
    {BOTH(-1234.5678), "-1234.568", "-1234.5678"},
    {BOTH(1234567890123456.0), "1.234568E+15", "1.23456789012346D+15"},
    {BOTH(1E-15), "1E-15", ".000000000000001"},
    {BOTH(1E-16), "1E-16", "1D-16"},
    {BOTH(3.4E+38), "3.4E+38", "3.4D+38"},
    {0.0f, 1E+100, nullptr, "1D+100"},
    {0.0f, 1E-100, nullptr, "1D-100"},
    // The limits of each kind: the group-2 scaling constants up to 10^320.
    {std::numeric_limits<float>::max(), std::numeric_limits<double>::max(), "3.402823E+38",
     "1.79769313486232D+308"},
    {std::numeric_limits<float>::min(), std::numeric_limits<double>::min(), "1.175494E-38",
     "2.2250738585072D-308"},
    {std::numeric_limits<float>::denorm_min(), std::numeric_limits<double>::denorm_min(),
     "1.401298E-45", "4.94065645841247D-324"},
};
#undef BOTH

// number_text gives the record text with a leading blank for every value
// that is not negative.
std::string with_sign_blank(const char* record) {
  // Negative zero takes the blank as well, because its record text is "0" without a minus.
  std::string text = record[0] == '-' ? "" : " ";
  return text.append(record);
}

TEST(NumberText, WorkedExamplesInBothKinds) {
  for (const Example& row : kExamples) {
    // The double text labels the row since it is present in every row, while the single text may
    // be null.
    SCOPED_TRACE(row.double_record);
    if (row.single_record != nullptr) {
      const NumberText text =
          number_text(static_cast<double>(row.single_value), NumberKind::single_precision);
      EXPECT_EQ(text.view(), with_sign_blank(row.single_record));
      EXPECT_EQ(record_number_text(text), row.single_record);
    }
    const NumberText text = number_text(row.double_value, NumberKind::double_precision);
    EXPECT_EQ(text.view(), with_sign_blank(row.double_record));
    EXPECT_EQ(record_number_text(text), row.double_record);
  }
}

// The digits are read as a fraction, 0.digits times 10^scale, without trailing zeros: 0.5 is "5"
// with scale 0, and 1E+15 is "1" with scale 16. A carry out of sixteen nines therefore leaves "1"
// and raises the scale by one.
TEST(NumberText, SixteenDigitsBeforeRounding) {
  struct Row {
    double value;
    const char* digits;
    int scale;
  } rows[] = {
      // The single nearest 0.00001, 9.99999974737875...E-6.
      {static_cast<double>(1E-5f), "9999999747378752", -5},
      {0.9999999999999999, "9999999999999999", 0},
      // Exactly -26895266697.271846771240234375: the 16th digit rounds up to 5.
      {-26895266697.271847, "2689526669727185", 11},
      {0.5, "5", 0},
      {1E+15, "1", 16},
      {1E+23, "9999999999999999", 23},  // 8.4E-17 below 10^23: no carry yet
      {1E+220, "1", 221},               // 3.6E-18 below 10^220: carries into 10^220
  };
  for (const Row& row : rows) {
    const DecimalDigits d = decimal_digits(row.value);
    EXPECT_EQ(std::string(d.digits, d.count), row.digits) << row.value;
    EXPECT_EQ(d.scale, row.scale) << row.value;
    EXPECT_EQ(d.sign, row.value < 0 ? '-' : ' ') << row.value;
  }
}

// A value is first rounded to 16 digits and that result is rounded again to 7 or 15. For
// -26895266697.271847 the first step gives 2689526669727185, whose last 5 then rounds the 15-digit
// text up to ...2719. For 1E+23 the sixteen nines survive the first step and carry in the second.
TEST(NumberText, CarryIntoNextPowerOfTenAndTwoStepRounding) {
  EXPECT_EQ(single_text(1E-5f), " .00001");
  EXPECT_EQ(double_text(0.9999999999999999), " 1");
  // Rounding the exact value once to 15 digits would give ...2718.
  EXPECT_EQ(double_text(-26895266697.271847), "-26895266697.2719");
  EXPECT_EQ(single_text(0.99999994f), " .9999999");
  EXPECT_EQ(double_text(1E+23), " 1D+23");
}

// The exponent has at least two digits and grows to three when needed, as in E-07 and D-200. The
// fixed form counts places after the point, leading zeros included: -1.5E-9 needs 10 and stays
// fixed, -1.5E-16 needs 17 and does not.
TEST(NumberText, FixedFormLimitsAndExponentDigits) {
  struct Row {
    double value;
    NumberKind kind;
    const char* text;
  } rows[] = {
      {9999999.0, NumberKind::single_precision, " 9999999"},
      {static_cast<double>(1.234567E-7f), NumberKind::single_precision, " 1.234567E-07"},
      {static_cast<double>(0.1234567f), NumberKind::single_precision, " .1234567"},
      {static_cast<double>(0.01234567f), NumberKind::single_precision, " 1.234567E-02"},
      {999999999999999.0, NumberKind::double_precision, " 999999999999999"},
      {0.123456789012345, NumberKind::double_precision, " .123456789012345"},
      {-1.5E-9, NumberKind::double_precision, "-.0000000015"},
      {-1.5E-16, NumberKind::double_precision, "-1.5D-16"},
      {1E+99, NumberKind::double_precision, " 1D+99"},
      {-2.5E-200, NumberKind::double_precision, "-2.5D-200"},
      {static_cast<double>(1E-45f), NumberKind::single_precision, " 1.401298E-45"},
  };
  for (const Row& row : rows) EXPECT_EQ(text_of(row.value, row.kind), row.text) << row.text;
}

// Curve-table values are whole ten-thousandths divided by 10000 in extended
// precision and stored as doubles; below 10^10 they print as that decimal.
TEST(NumberText, TableValuesPrintTheirExactDecimal) {
  // The fixed seed repeats the same values on every run, so a failing m can be reproduced.
  std::mt19937_64 random(20261222);
  // The bounds keep the quotient below 10^10: at most ten digits before the point and four after,
  // which fits the 15 digits of a double's text.
  std::uniform_int_distribution<std::int64_t> whole(-99'999'999'999'999, 99'999'999'999'999);
  for (int i = 0; i < 20000; ++i) {
    // The first ten rounds take -5 to 4, covering zero and both signs next to it. Later ones shift
    // the random number by 0 to 47 bits so that small magnitudes turn up as often as large ones.
    const std::int64_t m = i < 10 ? std::int64_t{i} - 5 : whole(random) >> (i % 48);
    // The division is done in extended precision and rounded to double once at the end, the same
    // way the table values are made.
    const double value = round_to_double(to_extended(m) / to_extended(std::int64_t{10000}));
    const std::uint64_t magnitude =
        m < 0 ? 0 - static_cast<std::uint64_t>(m) : static_cast<std::uint64_t>(m);
    std::string expected = m < 0 ? "-" : " ";
    // Zero needs its own branch, because below it both the whole part and the fraction would come
    // out empty.
    if (magnitude == 0) {
      expected += "0";
    } else {
      // A whole part of zero is left out: m = 5 gives ".0005", not "0.0005".
      if (magnitude >= 10000) expected += std::to_string(magnitude / 10000);
      // Adding 10000 and cutting off the leading 1 keeps the zeros after the point: 50 becomes
      // "10050", then "0050", and ".005" once the trailing zero is gone.
      std::string fraction = std::to_string(magnitude % 10000 + 10000).substr(1);
      while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
      // Without a fraction there is no point either, so m = 20000 prints as "2".
      if (!fraction.empty()) expected += "." + fraction;
    }
    ASSERT_EQ(double_text(value), expected) << m;
  }
}

// The result is a whole number times a power of ten, so the exponent is the scale less the digits
// kept: "12345675" with scale 3 becomes 1234568 times 10^-4, which is 123.4568. A carry through
// all nines raises the scale by one first, and a lone "0" keeps exponent 0.
TEST(NumberText, RoundDigits) {
  struct Row {
    const char* digits;
    int scale;
    int limit;
    const char* rounded;
    int exponent;
  } rows[] = {
      {"1234567", 0, 7, "1234567", -7},      // at the limit: unchanged
      {"12345675", 3, 7, "1234568", -4},     // digit L+1 is 5: up
      {"12345674999", 3, 7, "1234567", -4},  // digits after L+1 play no part
      {"1299999951", 2, 7, "13", 0},         // each overflowing 9 dropped
      {"99999995", 0, 7, "1", 0},            // all nines become one
      {"9999999999999999", 0, 15, "1", 0},
      {"1230000412", 5, 7, "123", 2},  // zeros left by truncation dropped
      {"0", 0, 7, "0", 0},
  };
  for (const Row& row : rows) {
    const int count = static_cast<int>(std::string_view(row.digits).size());
    const RoundedDigits r = round_digits(row.digits, count, row.scale, row.limit);
    EXPECT_EQ(std::string(r.digits, r.count), row.rounded) << row.digits;
    EXPECT_EQ(r.exponent, row.exponent) << row.digits;
  }
}

// The top fraction bit separates quiet from signalling NaNs. Only the negative quiet NaN with no
// other fraction bit set prints as #IND; the same pattern with a positive sign is #QNAN.
TEST(NumberText, InfinitiesAndNans) {
  struct Row {
    std::uint64_t bits;
    const char* text;
  } rows[] = {
      {0x7FF0000000000000, " 1.#INF"},  {0xFFF0000000000000, "-1.#INF"},
      {0xFFF8000000000000, "-1.#IND"},  {0x7FF8000000000000, " 1.#QNAN"},
      {0xFFF8000000000001, "-1.#QNAN"}, {0x7FFFFFFFFFFFFFFF, " 1.#QNAN"},
      {0x7FF0000000000001, " 1.#SNAN"}, {0xFFF7FFFFFFFFFFFF, "-1.#SNAN"},
  };
  for (const Row& row : rows) {
    const double value = std::bit_cast<double>(row.bits);
    EXPECT_EQ(double_text(value), row.text) << std::hex << row.bits;
    // These texts hold no rounded digits, so both kinds must give the same one.
    EXPECT_EQ(text_of(value, NumberKind::single_precision), row.text) << std::hex << row.bits;
  }
  // A single widened to double is seen as that double: the float indefinite
  // is the double indefinite.
  EXPECT_EQ(single_text(std::bit_cast<float>(0xFFC00000u)), "-1.#IND");
  EXPECT_EQ(record_number_text(
                number_text(std::numeric_limits<double>::infinity(), NumberKind::double_precision)),
            "1.#INF");
  // A NaN has no decimal digits, which decimal_digits reports as a count of 0.
  EXPECT_EQ(decimal_digits(std::numeric_limits<double>::quiet_NaN()).count, 0);
}

TEST(NumberText, RecordFormDropsExactlyOneLeadingBlank) {
  // Built by hand with two blanks, so that dropping one can be told apart from trimming them all.
  NumberText two_blanks{};
  two_blanks.chars[0] = ' ';
  two_blanks.chars[1] = ' ';
  two_blanks.chars[2] = '5';
  two_blanks.length = 3;
  EXPECT_EQ(record_number_text(two_blanks), " 5");
  EXPECT_EQ(record_number_text(number_text(-0.5, NumberKind::double_precision)), "-.5");
  EXPECT_EQ(record_number_text(number_text(-0.0, NumberKind::single_precision)), "0");
}

}  // namespace
}  // namespace kestrin
