// SPDX-License-Identifier: MIT
// The kept file lives only in a state directory that is the user's own, is
// pruned only among the program's own names, and on a full disk holds every
// line it says it holds. Each case runs in a child: the state directory is
// opened once for a run.
#include "platform/files/kept_file.h"

#include <pwd.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/child.h"
#include "support/temp_dir.h"

namespace kestrin::platform {
namespace {

namespace fs = std::filesystem;
using testing::in_child;
using testing::read_file;
using testing::TempDir;
using testing::write_file;

std::vector<std::string> names_in(const std::string& directory) {
  std::vector<std::string> names;
  std::error_code missing;
  for (const auto& entry : fs::directory_iterator(directory, missing))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// One write of "X500\n" with XDG_STATE_HOME set to `state` (or HOME to
// `home`, XDG_STATE_HOME unset): how many bytes were kept.
int kept_bytes(const std::string& state, const std::string& home = "") {
  return in_child([&] {
    if (state.empty()) {
      unsetenv("XDG_STATE_HOME");
      setenv("HOME", home.c_str(), 1);
    } else {
      setenv("XDG_STATE_HOME", state.c_str(), 1);
    }
    return static_cast<int>(kept_file_write("X500", ".txt", 20, 4096, "X500\n"));
  });
}

// A state directory someone else could write in, or reach through a link,
// is not used: nothing is written there, nor where a link leads.
TEST(KeptFile, OnlyInADirectoryThatIsTheUsersOwn) {
  const bool root = geteuid() == 0;
  const passwd* nobody = getpwnam("nobody");
  struct Case {
    const char* what;
    std::function<void(const std::string& state, const std::string& elsewhere)> make;
    bool kept;
    bool needs_root;
  } cases[] = {
      {"made for the user", [](const std::string&, const std::string&) {}, true, false},
      {"the user's, 0755",
       [](const std::string& s, const std::string&) {
         fs::create_directory(s + "/kestrin");
         chmod((s + "/kestrin").c_str(), 0755);
       },
       true, false},
      {"group-writable",
       [](const std::string& s, const std::string&) {
         fs::create_directory(s + "/kestrin");
         chmod((s + "/kestrin").c_str(), 0770);
       },
       false, false},
      {"a link to a directory",
       [](const std::string& s, const std::string& e) { fs::create_symlink(e, s + "/kestrin"); },
       false, false},
      {"another user's, 0777, in a sticky shared directory",
       [nobody](const std::string& s, const std::string&) {
         chmod(s.c_str(), 01777);
         fs::create_directory(s + "/kestrin");
         chmod((s + "/kestrin").c_str(), 0777);
         chown((s + "/kestrin").c_str(), nobody->pw_uid, nobody->pw_gid);
       },
       false, true},
      {"another user's, 0700",
       [nobody](const std::string& s, const std::string&) {
         fs::create_directory(s + "/kestrin");
         chown((s + "/kestrin").c_str(), nobody->pw_uid, nobody->pw_gid);
       },
       false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.needs_root && (!root || nobody == nullptr)) continue;
    TempDir dir;
    const std::string state = dir.file("state");
    const std::string elsewhere = dir.file("elsewhere");
    fs::create_directory(state);
    fs::create_directory(elsewhere);
    c.make(state, elsewhere);
    EXPECT_EQ(kept_bytes(state), c.kept ? 5 : 0);
    EXPECT_EQ(names_in(state + "/kestrin").size(), c.kept ? 1u : 0u);
    EXPECT_EQ(names_in(elsewhere), std::vector<std::string>{});
  }
}

// HOME is never made; below an existing one, .local/state/kestrin is.
TEST(KeptFile, BelowAnExistingHomeOnly) {
  TempDir dir;
  EXPECT_EQ(kept_bytes("", dir.file("missing")), 0);
  EXPECT_FALSE(fs::exists(dir.file("missing")));
  EXPECT_EQ(kept_bytes("", dir.path()), 5);
  struct stat info {};
  ASSERT_EQ(stat(dir.file(".local/state/kestrin").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0700u);
  EXPECT_EQ(names_in(dir.file(".local/state/kestrin")).size(), 1u);
}

// The twenty newest of the program's own names stay; nothing else there is
// touched: other names, a directory or a link named as a kept file, and
// what lies in a sub-directory.
TEST(KeptFile, PruningTakesOnlyItsOwnNames) {
  TempDir dir;
  const std::string kept = dir.file("kestrin");
  fs::create_directory(kept);
  chmod(kept.c_str(), 0700);
  const auto now = fs::file_time_type::clock::now();
  for (int n = 0; n < 25; ++n) {
    char name[64];
    std::snprintf(name, sizeof name, "/OLD-20270101-0000%02d%s.txt", n, n % 2 ? "-2" : "");
    write_file(kept + name, "X\n");
    fs::last_write_time(kept + name, now - std::chrono::hours(100 - n));
  }
  const std::vector<std::string> others = {"notes.txt",
                                           "notes1.txt",
                                           "A-2027-0101.txt",
                                           "-20270101-000000.txt",
                                           "A B-20270101-000000.txt",
                                           "A-20270101-000000.txt.bak",
                                           "A-20270101-000000-x.txt"};
  for (const std::string& name : others) {
    write_file(kept + "/" + name, "mine\n");
    fs::last_write_time(kept + "/" + name, now - std::chrono::hours(200));
  }
  fs::create_directory(kept + "/DIR-20200101-000000.txt");
  write_file(kept + "/DIR-20200101-000000.txt/inner-20200101-000000.txt", "deep\n");
  write_file(dir.file("target.txt"), "target\n");
  fs::create_symlink(dir.file("target.txt"), kept + "/LINK-20200101-000000.txt");

  EXPECT_EQ(kept_bytes(dir.path()), 5);
  std::vector<std::string> names = names_in(kept);
  int own = 0;
  for (const std::string& name : names)
    own += name.starts_with("OLD-") || name.starts_with("X500-");
  EXPECT_EQ(own, 20);
  EXPECT_TRUE(fs::exists(kept + "/OLD-20270101-000024.txt"));
  EXPECT_FALSE(fs::exists(kept + "/OLD-20270101-000005-2.txt"));
  for (const std::string& name : others) EXPECT_TRUE(fs::exists(kept + "/" + name)) << name;
  EXPECT_TRUE(fs::exists(kept + "/DIR-20200101-000000.txt/inner-20200101-000000.txt"));
  EXPECT_TRUE(fs::is_symlink(kept + "/LINK-20200101-000000.txt"));
  EXPECT_EQ(read_file(dir.file("target.txt")), "target\n");
}

// On a file system with one page left, the room taken when the file is made
// holds every later rewrite; where even that room runs out, the file holds
// the whole lines it says and no more.
TEST(KeptFile, AFullDiskKeepsWhatItSays) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to mount a small file system";
  TempDir dir;
  const std::string small = dir.file("small");
  fs::create_directory(small);
  if (mount("kestrin", small.c_str(), "tmpfs", 0, "size=64k,mode=0700") != 0)
    GTEST_SKIP() << "no tmpfs can be mounted here";
  fs::create_directory(small + "/kestrin");
  chmod((small + "/kestrin").c_str(), 0700);
  // All but one page taken.
  write_file(small + "/page", std::string(4096, 'p'));
  std::string fill(4096, 'f');
  for (int n = 0; fs::space(small).available > 0 && n < 64; ++n)
    write_file(small + "/fill" + std::to_string(n), fill);
  fs::remove(small + "/page");

  const std::string line(99, 'a');
  // 40 lines of 100 bytes in the 4096 bytes taken at the start: all kept.
  int first_missing = in_child([&] {
    setenv("XDG_STATE_HOME", small.c_str(), 1);
    std::string bytes;
    for (int n = 0; n < 40; ++n) {
      bytes += line + "\n";
      if (kept_file_write("X500", ".txt", 20, 4096, bytes) != bytes.size()) return n + 1;
    }
    return 0;
  });
  std::vector<std::string> files = names_in(small + "/kestrin");
  ASSERT_EQ(files.size(), 1u);
  std::string content = read_file(small + "/kestrin/" + files[0]);
  fs::remove(small + "/kestrin/" + files[0]);
  // Beyond the room and the disk: the 41st line and after are not kept, and
  // the file holds exactly the 40 before.
  int beyond = in_child([&] {
    setenv("XDG_STATE_HOME", small.c_str(), 1);
    std::string bytes;
    for (int n = 0; n < 45; ++n) {
      bytes += line + "\n";
      std::size_t got = kept_file_write("X500", ".txt", 20, 0, bytes);
      if (got != bytes.size()) return static_cast<int>(got / 100);
    }
    return 0;
  });
  std::vector<std::string> beyond_files = names_in(small + "/kestrin");
  std::string beyond_content =
      beyond_files.size() == 1 ? read_file(small + "/kestrin/" + beyond_files[0]) : "";
  umount2(small.c_str(), MNT_DETACH);
  EXPECT_EQ(first_missing, 0);
  std::string forty;
  for (int n = 0; n < 40; ++n) forty += line + "\n";
  EXPECT_TRUE(content == forty) << content.size() << " bytes";
  EXPECT_EQ(beyond, 40);
  EXPECT_TRUE(beyond_content == forty) << beyond_content.size() << " bytes";
}

}  // namespace
}  // namespace kestrin::platform
