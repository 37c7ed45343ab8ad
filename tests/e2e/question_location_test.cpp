// SPDX-License-Identifier: MIT
// Every question names its own code location: input that ends while one
// question is awaited reports an address no other question shares.
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>

#include "support/process.h"
#include "support/temp_dir.h"
#include "support/tube_example.h"

namespace kestrin::testing {
namespace {

// Starts the program once for each question, with input that stops just before that question's
// answer, and collects the address in the closing report. The prompts stand in the order in which
// they are asked, matching the example answers index by index, so a new question needs an entry in
// both.
constexpr const char* kPrompts[] = {
    "Enter Abbreviated Tube Name for DOS ASCII Data File",
    "Enter Type of Cooling",
    "Max DC Plate Voltage",
    "DC Plate Voltage LO for EGG Curve",
    "DC Plate Voltage HI for EGG Curve",
    "Enter Amplification Factor",
    "Enter Cath-Grid Capacitance in pF",
    "Enter Plate-Grid Capacitance in pF",
    "Enter Max Plate Dissipation",
    "Enter Max Grid Dissipation",
    "Enter the 8 IB (Amps) Data Points Lowest to Highest",
    "Enter the 8 corresponding Grid Voltage @ EBLow",
    "Enter the 8 corresponding Grid Voltage @ EBHi",
    "Enter the 8 corresponding Grid Current @ EBLow",
    "Enter the 8 corresponding Grid Current @ EBHi",
};

TEST(QuestionLocation, EndOfInputAtEachQuestionGivesItsOwnAddress) {
  TempDir dir;
  const auto& answers = example_answers();
  ASSERT_EQ(answers.size(), std::size(kPrompts));
  const std::regex report(
      "\r\n\\? \r\nInput past end of file in module KESTRINE at address "
      "([0-9A-F]{4}:[0-9A-F]{4})\r\n$");
  std::set<std::string> addresses;
  // Grows by one answer a round: empty for the first question, the tube name alone for the second,
  // and so on.
  std::string input;
  for (std::size_t q = 0; q < answers.size(); ++q) {
    SCOPED_TRACE(kPrompts[q]);
    ProcessResult r = run_process({kestrin_binary()}, input, dir.path());
    EXPECT_EQ(r.exit_status, 255);
    // The report follows the prompt of the question that was awaited.
    const std::size_t prompt = r.out.rfind(kPrompts[q]);
    ASSERT_NE(prompt, std::string::npos) << r.out;
    std::smatch match;
    // Matching the whole remainder proves that no further prompt was printed after the awaited
    // one.
    const std::string tail = r.out.substr(prompt + std::string(kPrompts[q]).size());
    ASSERT_TRUE(std::regex_match(tail, match, report)) << ::testing::PrintToString(tail);
    addresses.insert(match[1]);
    input += answers[q] + "\n";
  }
  // The set drops duplicates, so two questions sharing an address would leave fewer than 15
  // entries.
  EXPECT_EQ(addresses.size(), std::size(kPrompts)) << ::testing::PrintToString(addresses);
}

}  // namespace
}  // namespace kestrin::testing
