// SPDX-License-Identifier: MIT
// The manual page against the program: every option --help lists is
// described, and the page names the version the program reports.
#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "support/process.h"
#include "support/temp_dir.h"

namespace kestrin::testing {
namespace {

std::set<std::string> long_options(const std::string& text, const std::regex& form) {
  std::set<std::string> found;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), form); it != std::sregex_iterator();
       ++it)
    found.insert((*it)[1]);
  return found;
}

TEST(ManualPage, DescribesEveryOptionOfHelp) {
  ProcessResult help = run_process({kestrin_binary(), "--help"}, "");
  ASSERT_EQ(help.exit_status, 0);
  const std::string page = read_file(KESTRIN_MANUAL_PAGE);
  const std::size_t options = page.find("\n.Sh OPTIONS\n");
  ASSERT_NE(options, std::string::npos);
  const std::string section = page.substr(options, page.find("\n.Sh ", options + 1) - options);

  std::set<std::string> listed = long_options(help.out, std::regex("(--[a-z][a-z-]*)"));
  std::set<std::string> described = long_options(section, std::regex(R"(\n\.It Fl \\-([a-z-]+))"));
  ASSERT_FALSE(listed.empty());
  for (const std::string& option : listed)
    EXPECT_TRUE(described.count(option.substr(2))) << option << " is not in the manual page";
  EXPECT_NE(help.out.find("kestrin(1)"), std::string::npos) << help.out;
}

TEST(ManualPage, NamesTheProgramsVersion) {
  ProcessResult version = run_process({kestrin_binary(), "--version"}, "");
  ASSERT_EQ(version.exit_status, 0);
  ASSERT_EQ(version.out.back(), '\n');
  const std::string page = read_file(KESTRIN_MANUAL_PAGE);
  EXPECT_NE(page.find(".Dq " + version.out.substr(0, version.out.size() - 1) + "\n"),
            std::string::npos);
  EXPECT_FALSE(std::regex_search(page, std::regex("@[A-Z_]+@"))) << "an unfilled placeholder";
}

}  // namespace
}  // namespace kestrin::testing
