// SPDX-License-Identifier: MIT
// Every question names its own code location: input that ends while one
// question is awaited reports an address no other question shares.
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>

#include "app/tube/questions.h"
#include "support/process.h"
#include "support/temp_dir.h"
#include "support/tube_example.h"

namespace kestrin::testing {
namespace {

TEST(QuestionLocation, EndOfInputAtEachQuestionGivesItsOwnAddress) {
  TempDir dir;
  const auto& answers = example_answers();
  ASSERT_EQ(answers.size(), std::size(kQuestions));
  const std::regex report(
      "\r\n\\? \r\nInput past end of file in module KESTRINE at address "
      "([0-9A-F]{4}:[0-9A-F]{4})\r\n$");
  std::set<std::string> addresses;
  std::string input;
  for (std::size_t q = 0; q < answers.size(); ++q) {
    const std::string prompt(kQuestions[q].prompt);
    SCOPED_TRACE(prompt);
    ProcessResult r = run_process({kestrin_binary()}, input, dir.path());
    EXPECT_EQ(r.exit_status, 255);
    // The report follows the prompt of the question that was awaited.
    const std::size_t at = r.out.rfind(prompt);
    ASSERT_NE(at, std::string::npos) << r.out;
    std::smatch match;
    const std::string tail = r.out.substr(at + prompt.size());
    ASSERT_TRUE(std::regex_match(tail, match, report)) << ::testing::PrintToString(tail);
    addresses.insert(match[1]);
    input += answers[q] + "\n";
  }
  EXPECT_EQ(addresses.size(), std::size(kQuestions)) << ::testing::PrintToString(addresses);
}

}  // namespace
}  // namespace kestrin::testing
