// SPDX-License-Identifier: MIT
// A save walks its path one directory at a time: a link another user planted
// in a sticky world-writable directory is refused at any depth, and what
// follows the opening stays in the directory opened, even once it is renamed.
#include "platform/files/directory_walk.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/files/output_file.h"
#include "platform/process/signals.h"
#include "support/temp_dir.h"

namespace kestrin::platform {
namespace {

namespace fs = std::filesystem;
using testing::read_file;
using testing::TempDir;
using testing::write_file;

std::vector<std::string> names_in(const std::string& directory) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(directory))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Opens, writes `bytes` and closes; the first refusal.
ErrorNumber save(const std::string& native, const std::string& bytes) {
  OutputFile file;
  if (ErrorNumber error = open_native_output(native, file); error != kNoError) return error;
  if (ErrorNumber error = write_output_file(file, bytes); error != kNoError) {
    abandon_output_file(file);
    return error;
  }
  return close_output_file(file);
}

// Links of every depth: a directory's on the way, the last name's, a link
// reached through another. Only in a sticky world-writable directory, and
// only another's than the saver's and the directory owner's, is one refused.
TEST(DirectoryWalk, LinksAtEveryDepthUnderTheStickyRule) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to give links to another user";
  const passwd* nobody = getpwnam("nobody");
  if (nobody == nullptr) GTEST_SKIP() << "there is no user nobody";
  const uid_t other = nobody->pw_uid;
  struct Case {
    const char* what;
    mode_t directory_mode;
    uid_t directory_owner;
    uid_t link_owner;
    const char* typed;  // below the shared directory
    bool followed;
  } cases[] = {
      {"another's directory link, sticky", 01777, 0, other, "SUB/X500.TUB", false},
      {"another's directory link two deep", 01777, 0, other, "real/SUB/X500.TUB", false},
      {"another's link to a link to the directory", 01777, 0, other, "VIA/X500.TUB", false},
      {"another's last-name link, sticky", 01777, 0, other, "SUB/../LAST.TUB", false},
      {"the saver's own directory link", 01777, 0, 0, "SUB/X500.TUB", true},
      {"the directory owner's link", 01777, other, other, "SUB/X500.TUB", true},
      {"another's link, not sticky", 0777, 0, other, "SUB/X500.TUB", true},
      {"another's link, sticky, not world-writable", 01775, 0, other, "SUB/X500.TUB", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const std::string victim = dir.file("victim");
    const std::string shared = dir.file("shared");
    fs::create_directory(victim);
    fs::create_directory(shared);
    const std::string inner = shared + "/real";
    fs::create_directory(inner);
    // The links sit in the shared directory and in a sticky one below it.
    for (const std::string& where : {shared, inner}) {
      ASSERT_EQ(chown(where.c_str(), c.directory_owner, 0), 0);
      ASSERT_EQ(chmod(where.c_str(), c.directory_mode), 0);
      fs::create_symlink(victim, where + "/SUB");
      ASSERT_EQ(lchown((where + "/SUB").c_str(), c.link_owner, 0), 0);
    }
    // A link of the saver's own that leads to the planted one.
    fs::create_symlink(shared + "/SUB", dir.file("VIA"));
    fs::create_symlink(dir.file("VIA"), shared + "/VIA");
    ASSERT_EQ(lchown((shared + "/VIA").c_str(), c.link_owner, 0), 0);
    fs::create_symlink(victim + "/X500.TUB", shared + "/LAST.TUB");
    ASSERT_EQ(lchown((shared + "/LAST.TUB").c_str(), c.link_owner, 0), 0);

    ErrorNumber error = save(shared + "/" + c.typed, "R");
    if (c.followed) {
      EXPECT_EQ(error, kNoError);
      EXPECT_EQ(names_in(victim), std::vector<std::string>{"X500.TUB"});
    } else {
      EXPECT_EQ(error, kPathFileAccessError);
      EXPECT_EQ(names_in(victim), std::vector<std::string>{});
    }
  }
}

// The directory renamed between the opening and the close: the file is
// saved in it where it now is, or given up, and no temporary is left in it
// either way, a signal's removal included.
TEST(DirectoryWalk, ARenamedDirectoryKeepsTheSaveAndLeavesNoTemporary) {
  TempDir dir;
  const std::string before = dir.file("D");
  const std::string after = dir.file("E");
  enum class End { close, abandon, signal };
  for (End end : {End::close, End::abandon, End::signal}) {
    SCOPED_TRACE(static_cast<int>(end));
    fs::create_directory(before);
    write_file(before + "/X500.TUB", "old");
    OutputFile file;
    ASSERT_EQ(open_native_output(before + "/X500.TUB", file), kNoError);
    ASSERT_EQ(write_output_file(file, "new"), kNoError);
    fs::rename(before, after);
    fs::create_directory(before);  // another directory under the old name
    switch (end) {
      case End::close:
        EXPECT_EQ(close_output_file(file), kNoError);
        EXPECT_EQ(read_file(after + "/X500.TUB"), "new");
        break;
      case End::abandon:
        abandon_output_file(file);
        EXPECT_EQ(read_file(after + "/X500.TUB"), "old");
        break;
      case End::signal:
        signals_remove_noted_temporary();
        EXPECT_EQ(read_file(after + "/X500.TUB"), "old");
        abandon_output_file(file);
        break;
    }
    EXPECT_EQ(names_in(after), std::vector<std::string>{"X500.TUB"});
    EXPECT_EQ(names_in(before), std::vector<std::string>{});
    fs::remove_all(before);
    fs::remove_all(after);
  }
}

// A path whose links lead on: relative and absolute ones, to the root, and
// a directory reached through "..".
TEST(DirectoryWalk, LinksLeadWhereTheKernelWould) {
  TempDir dir;
  fs::create_directories(dir.file("a/b"));
  fs::create_symlink("a/b", dir.file("rel"));
  fs::create_symlink(dir.file("a"), dir.file("abs"));
  fs::create_symlink("../b/F.TUB", dir.file("a/b/up"));
  struct Case {
    std::string typed;
    std::string lands;
  } cases[] = {
      {dir.file("rel/F.TUB"), dir.file("a/b/F.TUB")},
      {dir.file("abs/b/F.TUB"), dir.file("a/b/F.TUB")},
      {dir.file("rel/up"), dir.file("a/b/F.TUB")},
      {dir.file("abs/b/../G.TUB"), dir.file("a/G.TUB")},
      {dir.file("rel/../H.TUB"), dir.file("a/H.TUB")},  // ".." of b, not of the link
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    ASSERT_EQ(save(c.typed, c.typed), kNoError);
    EXPECT_EQ(read_file(c.lands), c.typed);
    fs::remove(c.lands);
  }
  ParentDirectory root;
  ASSERT_EQ(open_parent_directory("/", root).error, kPathFileAccessError);
  EXPECT_TRUE(fs::is_symlink(dir.file("a/b/up")));
}

}  // namespace
}  // namespace kestrin::platform
