// SPDX-License-Identifier: MIT
#include "app/tube/tube_file_reader.h"

#include <gtest/gtest.h>

#include "console/numbers/number_input.h"
#include "support/canonical_tube_file.h"
#include "support/tube_example.h"

namespace kestrin {
namespace {

using testing::example_file;

// The worked example with one line replaced (1-based), CR LF kept.
std::string with_line(int line, const std::string& text) {
  std::string file = example_file();
  std::size_t start = 0;
  for (int i = 1; i < line; ++i) start = file.find("\r\n", start) + 2;
  std::size_t end = file.find("\r\n", start);
  return file.replace(start, end - start, text);
}

TEST(TubeFileReader, WorkedExampleReadsBackWithoutWarningsAndWritesTheSameBytes) {
  TubeFileReading r = read_tube_file(example_file());
  EXPECT_TRUE(r.warnings.empty());
  EXPECT_EQ(r.tube.plate_voltage_low, 2000.0f);
  EXPECT_EQ(r.tube.max_plate_voltage, 4000.0f);
  EXPECT_EQ(r.tube.segments[4].row.intercept_low, -10.5);
  // Compared as a double: a value that had passed through a single would be 0.0596f widened, which
  // is not equal to 0.0596.
  EXPECT_EQ(r.tube.segments[6].row.adjusted_high_delta, 0.0596);
  EXPECT_EQ(r.tube.segments[6].plate_current_end, 1.0f);
  EXPECT_EQ(r.tube.tube_name, "X500");
  EXPECT_EQ(r.tube.cooling, "AIR");
  // Writing the tube back covers the fields not checked one by one above: a value lost or altered
  // in reading changes the bytes.
  EXPECT_EQ(testing::canonical_tube_file(r.tube), example_file());
}

// Line and field count from 1. The bytes are a std::string so that they can hold a NUL; expected
// need only occur somewhere in the message, and found need only be the start of what was found.
struct Malformed {
  const char* name;
  std::string bytes;
  int line;
  int field;
  const char* expected;
  const char* found;
};

TEST(TubeFileReader, MalformedFilesNameTheirLineAndField) {
  std::string lf = example_file();
  // Erasing one byte at p removes the CR and leaves the LF. The loop ends when no pair is left.
  for (std::size_t p; (p = lf.find("\r\n")) != std::string::npos;) lf.erase(p, 1);
  std::string without_last = example_file().substr(0, example_file().size() - 4);
  const Malformed cases[] = {
      {"empty file", "", 1, 1, "a number", "the end of the file"},
      {"missing line", without_last, 18, 1, "a quoted text", "the end of the file"},
      {"extra line", example_file() + "\"\"\r\n", 19, 1, "the end of the file", "\"\""},
      {"LF line ends", lf, 1, 1, "CR LF", "LF alone"},
      {"CR alone", with_line(2, "30\r00"), 2, 1, "CR LF", "CR alone"},
      {"no line end at the end", example_file().substr(0, example_file().size() - 2), 18, 1,
       "CR LF", "the end of the file"},
      {"text for a number", with_line(3, "\"160\""), 3, 1, "a number", "\"160\""},
      {"number for a text", with_line(16, "X500"), 16, 1, "a double quote", "X500"},
      {"missing closing quote", with_line(17, "\"AIR"), 17, 1, "a closing double quote",
       "the end of the line"},
      {"after the closing quote", with_line(17, "\"AIR\" "), 17, 1,
       "the end of the line after the closing double quote", " "},
      {"eleven fields", with_line(8, ".375,.5,44,-6,-6,-3,.123,.0292,.0618,.0302,1"), 8, 11,
       "the end of the line after ten numbers", ",1"},
      {"nine fields", with_line(8, ".375,.5,44,-6,-6,-3,.123,.0292,.0618"), 8, 10, "a number",
       "the end of the line"},
      {"two numbers on a line of one", with_line(5, "6.5,1"), 5, 2, "the end of the line", ",1"},
      {"empty field", with_line(7, ".25,,44,-6,-6,-3,.0931,.0299,.0468,.015"), 7, 2, "a number",
       ""},
      {"NUL byte",
       with_line(9, std::string(".5,.625,4") + '\0' + "8,-8,-8,-2,.1522,.0283,.092,.0297"), 9, 3,
       "a number", "4"},
      {"hex form", with_line(1, "&H7D0"), 1, 1, "a number", "&H7D0"},
      {"type suffix", with_line(1, "2000!"), 1, 1, "a number", "2000!"},
      {"second point", with_line(4, "7.5.1"), 4, 1, "a number", "7.5.1"},
      {"sign alone", with_line(4, "-"), 4, 1, "a number", "-"},
      {"beyond a single", with_line(13, "1E39"), 13, 1, "within the single-precision range",
       "1E39"},
      {"beyond a double", with_line(6, ".125,.25,1D309,-4,-5,-3.5,.0625,.0306,.0314,.0154"), 6, 3,
       "within the double-precision range", "1D309"},
      {"a line of a megabyte", with_line(14, std::string(1 << 20, '7')), 14, 1,
       "within the single-precision range", "7777777"},
      {"a megabyte of letters", with_line(10, std::string(1 << 20, 'x')), 10, 1, "a number",
       "xxxxxxx"},
      // A short file is named at its first bad line, not at its end.
      {"short file with a bad first line", "abc\r\n3000\r\n", 1, 1, "a number", "abc"},
      {"short file, bad line before the missing line end", "2000\r\n3x\r\n160", 2, 1, "a number",
       "3x"},
      {"short file of good lines", "2000\r\n3000\r\n", 3, 1, "a number", "the end of the file"},
      {"two Ctrl-Z", example_file() + "\x1a\x1a", 19, 1, "the end of the file", "\x1a\x1a"},
      {"Ctrl-Z before the last line end",
       example_file().substr(0, example_file().size() - 2) + "\x1a\r\n", 18, 1,
       "the end of the line after the closing double quote", "\x1a"},
  };
  for (const Malformed& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      read_tube_file(c.bytes);
      // ADD_FAILURE lets the remaining cases run, where FAIL would leave the test at the first
      // file read without an error.
      ADD_FAILURE() << "read without an error";
    } catch (const MalformedTubeFile& m) {
      EXPECT_EQ(m.place.line, c.line);
      EXPECT_EQ(m.place.field, c.field);
      EXPECT_NE(m.expected.find(c.expected), std::string::npos) << m.expected;
      // Only the start is compared because found is cut short for long items: a megabyte of sevens
      // is checked by its first seven digits.
      EXPECT_EQ(m.found.substr(0, std::string_view(c.found).size()), c.found);
      // The table's found is a char pointer and ends at the NUL, so the prefix check sees just the
      // 4. Here the length is given: an octal escape takes at most three digits, so the literal is
      // 4, NUL and 8, three bytes.
      if (std::string_view(c.name) == "NUL byte") {
        EXPECT_EQ(m.found, std::string("4\0008", 3));
      }
      EXPECT_LE(m.found.size(), 64u);  // a megabyte is never carried along
    }
  }
}

struct Warned {
  const char* name;
  int line;
  std::string text;
  int field;
  const char* says;
};

// Each text has a clear value but is not in the form the program writes, such as 2000.0 for 2000.
// Each case changes one thing, so exactly one warning is due, at that line and field.
TEST(TubeFileReader, WellFormedButNotAsWrittenIsAcceptedWithAWarning) {
  const Warned cases[] = {
      {"trailing zero", 1, "2000.0", 1, "edited by hand"},
      {"plus sign", 2, "+3000", 1, "edited by hand"},
      {"leading blank", 3, " 160", 1, "edited by hand"},
      {"blank inside", 3, "1 60", 1, "edited by hand"},
      {"exponent form of a fixed value", 15, "4E3", 1, "edited by hand"},
      {"lower-case exponent", 15, "4e3", 1, "edited by hand"},
      {"leading zero", 6, "0.125,.25,40,-4,-5,-3.5,.0625,.0306,.0314,.0154", 1, "edited by hand"},
      {"negative zero", 6, ".125,.25,40,-4,-5,-3.5,.0625,.0306,.0314,-0", 10, "edited by hand"},
      {"E in a double field", 7, ".25,.375,4.4E1,-6,-6,-3,.0931,.0299,.0468,.015", 3,
       "edited by hand"},
      {"more digits than a single holds", 5, "6.50000001", 1, "edited by hand"},
      {"quote inside a text", 17, "\"AIR\"COOLED\"", 1, "will not read it as one item"},
      {"text on the last line", 18, "\"X\"", 1, "empty text"},
      // As DOS tools leave a file: one Ctrl-Z after the last CR LF.
      {"Ctrl-Z at the end", 19, "", 1, "not known"},
  };
  for (const Warned& c : cases) {
    SCOPED_TRACE(c.name);
    TubeFileReading r =
        read_tube_file(c.line > 18 ? example_file() + "\x1a" : with_line(c.line, c.text));
    // ASSERT rather than EXPECT, since the next checks index the first warning and there may be
    // none.
    ASSERT_EQ(r.warnings.size(), 1u);
    EXPECT_EQ(r.warnings[0].place.line, c.line);
    EXPECT_EQ(r.warnings[0].place.field, c.field);
    EXPECT_NE(r.warnings[0].text.find(c.says), std::string::npos) << r.warnings[0].text;
  }
  // The value is still the one the text means.
  EXPECT_EQ(read_tube_file(with_line(3, "1 60")).tube.amplification_factor, 160.0f);
  // The text runs to the last quote on the line, so the inner quote stays part of the value.
  EXPECT_EQ(read_tube_file(with_line(17, "\"AIR\"COOLED\"")).tube.cooling, "AIR\"COOLED");
}

// Double fields are read from the decimal parts; rounded to single they must
// give what line input gives for the same text.
TEST(TubeFileReader, DoubleFieldsAgreeWithLineInput) {
  // Some texts sit at the edges of a single: 3.4028235E38 is the largest one, 1D-45 rounds up to
  // the smallest above zero, and 7E-46, just under half of that, rounds to zero. Others try long
  // digit runs, blanks inside, an exponent without digits, and a zero whose exponent alone would
  // be out of range.
  const char* texts[] = {"1",
                         "-.0005",
                         "0.000123",
                         "00012.5000",
                         "1234567890123456789012",
                         "-.000000000000000000001234567890123456789",
                         "3.4028235E38",
                         "1D-45",
                         "7E-46",
                         "1E",
                         "1 2 . 5 E - 3",
                         "9.99999999999999999999E-5",
                         "0E999",
                         "123456789012345678.9e-10"};
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    std::string line = ".125,.25," + std::string(text) + ",-4,-5,-3.5,.0625,.0306,.0314,.0154";
    double value = read_tube_file(with_line(6, line)).tube.segments[0].row.slope_low;
    // The value is rounded twice on this path, from decimal to double and then to single, while
    // line input is asked for a single directly. The results must be equal to the bit of value,
    // with no tolerance, even for texts with more digits than a double holds.
    EXPECT_EQ(static_cast<float>(value), take_number_item(text, 0, FieldType::single).value);
  }
}

}  // namespace
}  // namespace kestrin
