// SPDX-License-Identifier: MIT
// The manual page against the program: it describes exactly the options
// --help lists, and names the version the program reports.
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <sstream>

#include "support/process.h"
#include "support/temp_dir.h"

namespace kestrin::testing {
namespace {

// The options --help names: words that start with a dash after a blank, a
// bracket or a bar ("[-o OUT.svg]", "--check FILE").
std::set<std::string> help_options(const std::string& help) {
  std::set<std::string> found;
  const std::regex form(R"((?:^|[\s\[|])(--?[a-z][a-z-]*))");
  for (auto it = std::sregex_iterator(help.begin(), help.end(), form); it != std::sregex_iterator();
       ++it)
    found.insert((*it)[1]);
  return found;
}

// The options a part of the page names with Fl ("Fl \-check" is --check,
// "Fl o" is -o), on the lines that start with the given macro, or on every
// line when it is empty.
std::set<std::string> page_options(const std::string& part, const std::string& macro) {
  std::set<std::string> found;
  const std::regex form(R"(Fl (\\-)?([a-z][a-z-]*))");
  std::istringstream lines(part);
  for (std::string line; std::getline(lines, line);) {
    if (!macro.empty() && line.rfind(macro + " ", 0) != 0) continue;
    for (auto it = std::sregex_iterator(line.begin(), line.end(), form);
         it != std::sregex_iterator(); ++it)
      found.insert(((*it)[1].matched ? "--" : "-") + (*it)[2].str());
  }
  return found;
}

std::string section(const std::string& page, const std::string& name) {
  const std::size_t start = page.find("\n.Sh " + name + "\n");
  if (start == std::string::npos) return "";
  return page.substr(start, page.find("\n.Sh ", start + 1) - start);
}

// Both ways: an option the program has but the page leaves out, and one the
// page describes that the program no longer takes.
TEST(ManualPage, DescribesExactlyTheOptionsOfHelp) {
  ProcessResult help = run_process({kestrin_binary(), "--help"}, "");
  ASSERT_EQ(help.exit_status, 0);
  const std::set<std::string> listed = help_options(help.out);
  ASSERT_TRUE(listed.count("--help")) << help.out;
  const std::string page = read_file(KESTRIN_MANUAL_PAGE);
  const std::string options = section(page, "OPTIONS");
  const std::string synopsis = section(page, "SYNOPSIS");
  ASSERT_FALSE(options.empty());
  ASSERT_FALSE(synopsis.empty());
  EXPECT_EQ(page_options(options, ".It"), listed) << "the items of OPTIONS";
  EXPECT_EQ(page_options(synopsis, ""), listed) << "SYNOPSIS";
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
