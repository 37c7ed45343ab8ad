// SPDX-License-Identifier: MIT
#include "console/channel/file_name.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "support/run_error.h"

namespace kestrin {
namespace {

using testing::error_of;

// A current directory in lower case, which no typed (upper-cased) component
// can be mistaken for.
const CurrentDrive kDrive{'C', std::vector<std::string>{"home", "tube data"}};
const std::string kPrefix = "C:\\home\\tube data\\";
const std::string kParent = "C:\\home\\";

CompletedName complete(const std::string& name, const CurrentDrive& drive = kDrive) {
  return complete_file_name(name, drive);
}

TEST(FileName, Rules) {
  struct Row {
    std::string name;
    std::string path;  // "" when refused; a leading "+" stands for the current directory
    int error;
    bool wildcard = false;
  };
  const Row rows[] = {
      {"ABCDEFGH.TUB", "+ABCDEFGH.TUB", 0},
      {"ABCDEFGHI.TUB", "", 64},  // the automatic "." meets the typed one
      {"abcdefghij", "+ABCDEFGH.IJ", 0},
      {"x500.tub", "+X500.TUB", 0},
      {"NAME.TUBXY", "+NAME.TUB", 0},
      {".TUB", "", 64},
      {"A.B.TUB", "", 64},
      {"A B\xe9.TUB", "+A B\xe9.TUB", 0},
      {"*.TUB", "+*.TUB", 0, true},
      {"A?.TUB", "+A?.TUB", 0, true},
      {"X.TU*", "+X.TU*", 0, true},
      {"c:x.tub", "+X.TUB", 0},
      {"C:\\X.TUB", "C:\\X.TUB", 0},
      {"/dir/X.TUB", "C:/DIR/X.TUB", 0},
      {"d:X.TUB", "", 68},
      {"@:X.TUB", "", 68},
      {"data\\x500.tub", "+DATA\\X500.TUB", 0},
      {"DIR/./X.TUB", "+DIR/X.TUB", 0},
      {"DIR\\..\\X.TUB", "+X.TUB", 0},
      {"..\\X.TUB", kParent + "X.TUB", 0},
      {"\\.\\X.TUB", "C:\\X.TUB", 0},
      {"\\..\\X.TUB", "", 64},
      {"\\A\\..\\..\\X", "", 64},
      {"DIR\\.", "+DIR", 0},
      {"DIR\\", "+DIR\\", 0},
      {"...\\X", "", 64},
      {".A\\X", "", 64},
      {"A\\\\X", "", 64},
      {"X.TUB:", "", 64},
      {"", "+", 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::optional<CompletedName> done;
    EXPECT_EQ(error_of([&] { done = complete(row.name); }), row.error);
    if (row.error != 0) continue;
    std::string expected = row.path;
    if (!expected.empty() && expected[0] == '+') expected = kPrefix + expected.substr(1);
    ASSERT_TRUE(done);
    EXPECT_EQ(done->path, expected);
    EXPECT_EQ(done->wildcard, row.wildcard);
  }
}

// What the platform is handed: the components from the root, the current
// directory's first and as they are, and whether the name ended in a
// separator.
TEST(FileName, ComponentsKeepTheInheritedPartApart) {
  struct Row {
    std::string name;
    std::vector<std::string> components;
    std::size_t inherited;
    bool trailing_separator;
  } rows[] = {
      {"x500.tub", {"home", "tube data", "X500.TUB"}, 2, false},
      {"..\\..\\etc\\x", {"ETC", "X"}, 0, false},
      {"..\\A\\b.", {"home", "A", "B."}, 1, false},
      {"\\dir\\", {"DIR"}, 0, true},
      {"C:", {"home", "tube data"}, 2, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    CompletedName done = complete(row.name);
    EXPECT_EQ(done.components, row.components);
    EXPECT_EQ(done.inherited, row.inherited);
    EXPECT_EQ(done.trailing_separator, row.trailing_separator);
  }
}

TEST(FileName, DriveLetterAndMissingCurrentDirectory) {
  CurrentDrive other{'D', std::vector<std::string>{"work"}};
  EXPECT_EQ(complete("x.tub", other).path, "D:\\work\\X.TUB");
  EXPECT_EQ(error_of([&] { complete("C:X.TUB", other); }), 68);
  // A current directory the host cannot report is needed only by a name
  // that does not start at the root.
  CurrentDrive lost{'C', std::nullopt};
  EXPECT_EQ(error_of([&] { complete("X.TUB", lost); }), 68);
  EXPECT_EQ(error_of([&] { complete("C:X.TUB", lost); }), 68);
  EXPECT_EQ(complete("\\X.TUB", lost).path, "C:\\X.TUB");
}

TEST(FileName, RefusedCharactersAreBadFileNames) {
  std::string refused = "\"+,:;<=>[]|";
  for (int code = 1; code < 32; ++code) refused += static_cast<char>(code);
  for (char c : refused) {
    std::string name = "AB";
    name += c;
    name += ".TUB";
    EXPECT_EQ(error_of([&] { complete(name); }), 64) << static_cast<int>(c);
  }
}

TEST(FileName, TypedPartIsLimitedTo129Characters) {
  // "C:" and ten "\AAAAAAAA" are 92 characters, two "\BBBBBBBB.CCC" and one
  // "\BBBBBBBB" make 127; the current directory does not count.
  std::string stem;
  for (int i = 0; i < 10; ++i) stem += "\\AAAAAAAA";
  stem += "\\BBBBBBBB.CCC\\BBBBBBBB.CCC\\BBBBBBBB";
  std::optional<CompletedName> done;
  ASSERT_EQ(error_of([&] { done = complete(stem + "\\D"); }), 0);
  EXPECT_EQ(done->path.size(), 129u);
  EXPECT_EQ(error_of([&] { complete(stem + "\\DD"); }), 64);
  // Extension characters past the third are cut, so they do not count.
  std::string cut = stem.substr(0, stem.rfind('\\')) + "\\BBBBBB.CCCDEFG";
  ASSERT_EQ(error_of([&] { done = complete(cut); }), 0);
  EXPECT_EQ(done->path.size(), 129u);
  EXPECT_EQ(error_of([&] { complete(stem + "\\"); }), 0);
  EXPECT_EQ(error_of([&] { complete(stem + "\\D\\"); }), 64);
  EXPECT_EQ(error_of([&] { complete(stem.substr(1) + "\\D"); }), 0);
  EXPECT_EQ(error_of([&] { complete(stem.substr(1) + "\\DD"); }), 64);
}

}  // namespace
}  // namespace kestrin
