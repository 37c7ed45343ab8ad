// SPDX-License-Identifier: MIT
#include "platform/files/drive_mapping.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace kestrin::platform {
namespace {

namespace fs = std::filesystem;
using testing::write_file;

// The temporary directory's components, as the current directory gives them.
std::vector<std::string> components_of(const std::string& native) {
  std::vector<std::string> parts;
  // relative_path drops the leading slash, so /tmp/x gives "tmp" and "x" with no component for the
  // root.
  for (const fs::path& part : fs::path(native).relative_path()) parts.push_back(part);
  return parts;
}

// Each test works inside a fresh directory that is also the working directory, so files made under
// relative names are the ones map_name finds through typed().
class DriveMapping : public ::testing::Test {
 protected:
  void SetUp() override {
    // Saved before the change of directory below, since TearDown has to return to it.
    previous_ = fs::current_path();
    fs::create_directory(dir_.file("Mixed Case"));
    fs::current_path(dir_.file("Mixed Case"));
    here_ = components_of(dir_.file("Mixed Case"));
  }
  // Runs before the members are destroyed, so the process has left the temporary directory by the
  // time dir_ goes away.
  void TearDown() override { fs::current_path(previous_); }

  // The current directory followed by typed components.
  DrivePath typed(std::vector<std::string> names, bool trailing_separator = false) const {
    // The inherited count is fixed before the names are added. With three components in here_,
    // typed({"DATA", "X"}) has five components, of which the first three are inherited.
    DrivePath path{here_, here_.size(), trailing_separator};
    for (std::string& name : names) path.components.push_back(std::move(name));
    return path;
  }
  std::string native(const std::string& rest) const { return dir_.file("Mixed Case/" + rest); }

  testing::TempDir dir_;
  fs::path previous_;
  std::vector<std::string> here_;
};

TEST_F(DriveMapping, CurrentDirectoryIsTheWorkingDirectorySplit) {
  std::optional<std::vector<std::string>> directory = current_directory();
  ASSERT_TRUE(directory);
  EXPECT_EQ(*directory, here_);
  EXPECT_EQ(directory->back(), "Mixed Case");
}

TEST_F(DriveMapping, TypedComponentsFindTheEntryThatDiffersOnlyInCase) {
  fs::create_directory("data");
  write_file("data/x500.tub", "");
  // X is 0x58 and x is 0x78, so X500.tuB sorts before x500.tub. Both can exist only on a file
  // system that tells case apart.
  write_file("data/X500.tuB", "");  // two candidates: the first in byte order
  fs::create_directory("data/Sub.d");
  struct Row {
    std::vector<std::string> typed;
    std::string native;  // under the current directory
  } rows[] = {
      {{"DATA", "X500.TUB"}, "data/X500.tuB"},
      {{"DATA", "NEW.TUB"}, "data/NEW.TUB"},      // a new file keeps the typed name
      {{"DATA", "SUB.D", "X."}, "data/Sub.d/X"},  // no extension: no "."
      {{"NOSUCH", "X500.TUB"}, "NOSUCH/X500.TUB"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.native);
    MappedName mapped{};
    ASSERT_EQ(map_name(typed(row.typed), mapped), kNoError);
    EXPECT_EQ(mapped.target, NameTarget::file);
    EXPECT_EQ(mapped.native, native(row.native));
  }
}

// Inherited components are the working directory's own and are not looked
// up: "Mixed Case" exists only as it is.
TEST_F(DriveMapping, InheritedComponentsAreTakenAsTheyAre) {
  DrivePath path = typed({"X.TUB"});
  // Changes the last inherited component to a spelling that does not exist on disk. A lookup would
  // turn it back into "Mixed Case"; the mapping has to keep it and still report no error.
  path.components[path.inherited - 1] = "MIXED CASE";
  MappedName mapped{};
  ASSERT_EQ(map_name(path, mapped), kNoError);
  EXPECT_EQ(mapped.native, dir_.file("MIXED CASE/X.TUB"));
  // A trailing separator stays.
  ASSERT_EQ(map_name(typed({"DIR"}, true), mapped), kNoError);
  EXPECT_EQ(mapped.native, native("DIR/"));
}

TEST_F(DriveMapping, NulAndConAreDevicesInEveryDirectoryThatExists) {
  fs::create_directory("data");
  write_file("FILE", "f");
  struct Row {
    std::vector<std::string> typed;
    ErrorNumber error;
    NameTarget target;
  } rows[] = {
      {{"NUL"}, kNoError, NameTarget::null_device},
      {{"DATA", "NUL.TUB"}, kNoError, NameTarget::null_device},
      {{"CON.TUB"}, kNoError, NameTarget::standard_output},
      {{"NOSUCH", "CON"}, kPathNotFound, NameTarget::standard_output},
      {{"FILE", "NUL"}, kPathNotFound, NameTarget::null_device},
      {{"NULL"}, kNoError, NameTarget::file},
      {{"NUL", "X"}, kNoError, NameTarget::file},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.typed.back());
    MappedName mapped{};
    EXPECT_EQ(map_name(typed(row.typed), mapped), row.error);
    // The target is compared for refused rows too: NOSUCH/CON is recognised as standard output
    // even though its directory is not found.
    EXPECT_EQ(mapped.target, row.target);
    // The native path is checked only for a null device that was accepted; the other rows leave it
    // open.
    if (row.error == kNoError && row.target == NameTarget::null_device) {
      EXPECT_EQ(mapped.native, "/dev/null");
    }
  }
  // A name of the current directory itself is never a device.
  DrivePath inherited_nul{{"tmp", "NUL"}, 2, false};
  MappedName mapped{};
  EXPECT_EQ(map_name(inherited_nul, mapped), kNoError);
  EXPECT_EQ(mapped.target, NameTarget::file);
}

TEST_F(DriveMapping, APathLongerThanTheSystemTakesIsABadFileName) {
  // Each name takes nine bytes with its separator. For a PATH_MAX of 4096 that makes 455 names and
  // 4095 bytes, and the working directory in front carries the path over the limit. No single name
  // is too long, so it is the whole path that is refused.
  std::vector<std::string> names(PATH_MAX / 9, "AAAAAAAA");
  MappedName mapped{};
  EXPECT_EQ(map_name(typed(names), mapped), kBadFileName);
}

}  // namespace
}  // namespace kestrin::platform
