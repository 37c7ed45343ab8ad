// SPDX-License-Identifier: MIT
#include "console/errors/run_error.h"
#include "console/stop/error_messages.h"
#include "console/stop/error_report.h"

#include <gtest/gtest.h>

#include <regex>

namespace kestrin {
namespace {

TEST(ErrorStop, MessageTableLooksUpNumberedErrorsAndFallsBack) {
  // Codes 1 and 255 have no entry and get the fallback text. The two codes above 0x8000 show that
  // the lookup uses all 16 bits and not just the low byte.
  struct Row {
    std::uint16_t code;
    std::string_view text;
  } rows[] = {
      {5, "Illegal function call"},   {6, "Overflow"},
      {11, "Division by zero"},       {13, "Type mismatch"},
      {62, "Input past end of file"}, {64, "Bad file name"},
      {75, "Path/File access error"}, {1, "Unprintable error"},
      {255, "Unprintable error"},     {0x800D, "*Break*"},
      {0x9007, "Out of stack space"},
  };
  for (const Row& row : rows) EXPECT_EQ(error_message(ErrorNumber{row.code}), row.text) << row.code;
}

TEST(ErrorStop, ReportNamesModuleAndStableLocation) {
  // The two call sites must stay on separate lines, since the comparisons below rely on the same
  // file with different line numbers.
  CallSite here = CallSite::current();
  CallSite next_line = CallSite::current();
  std::string report = error_report(kDivisionByZero, here);
  EXPECT_TRUE(std::regex_match(
      report, std::regex("Division by zero in module KESTRINE at address [0-9A-F]{4}:[0-9A-F]{4}")))
      << report;
  // The file gives the first group, the line the second.
  EXPECT_EQ(code_location(here).substr(0, 5), code_location(next_line).substr(0, 5));
  EXPECT_NE(code_location(here), code_location(next_line));
  EXPECT_EQ(code_location(here).substr(5), [&] {
    char hex[5];
    std::snprintf(hex, sizeof hex, "%04X", here.line());
    return std::string(hex);
  }());
}

TEST(ErrorStop, UnnumberedCodesWithoutLocationFromStartupClass) {
  // The report is the bare message, with neither module nor address, even though a call site is
  // passed in.
  EXPECT_EQ(error_report(ErrorNumber{0x9800}, CallSite::current()), "Unprintable error");
  // The class 0x90 failures still name their location.
  EXPECT_NE(error_report(kOutOfStackSpace, CallSite::current()).find(" at address "),
            std::string::npos);
}

}  // namespace
}  // namespace kestrin
