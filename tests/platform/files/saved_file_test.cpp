// SPDX-License-Identifier: MIT
// The files kept of every save: in saved/ of the state directory, read back
// by key, the newest of them kept and nothing else there touched.
#include "platform/files/saved_file.h"

#include <stdlib.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "support/child.h"
#include "support/temp_dir.h"

namespace kestrin::platform {
namespace {

namespace fs = std::filesystem;

std::string key(int n) {
  char text[17];
  std::snprintf(text, sizeof text, "%016x", n);
  return text;
}

TEST(SavedFile, TheNewestAreKeptAndReadBack) {
  testing::TempDir dir;
  const std::string saved = dir.file("kestrin/saved");
  fs::create_directories(saved);
  fs::permissions(dir.file("kestrin"), fs::perms::owner_all, fs::perm_options::replace);
  testing::write_file(saved + "/notes.txt", "mine\n");
  const int status = testing::in_child([&] {
    setenv("XDG_STATE_HOME", dir.path().c_str(), 1);
    for (int n = 0; n < 25; ++n)
      if (!saved_file_write(key(n), "answers " + std::to_string(n) + "\n", 20)) return 1;
    // Written again, an old one is the newest.
    if (!saved_file_write(key(5), "again\n", 20)) return 2;
    if (!saved_file_write(key(25), "answers 25\n", 20)) return 2;  // 6 is the oldest now
    if (saved_file_write("not-a-key", "x", 20)) return 3;
    if (saved_file_read(key(24), 100) != "answers 24\n") return 4;
    if (saved_file_read(key(24), 5).has_value()) return 5;  // beyond the limit
    if (saved_file_read(key(0), 100).has_value()) return 6;
    return 0;
  });
  EXPECT_EQ(status, 0);
  int files = 0;
  for (const auto& entry : fs::directory_iterator(saved))
    files += entry.path().filename() != "notes.txt";
  EXPECT_EQ(files, 20);
  EXPECT_EQ(testing::read_file(saved + "/" + key(5) + ".txt"), "again\n");
  EXPECT_FALSE(fs::exists(saved + "/" + key(6) + ".txt"));
  EXPECT_TRUE(fs::exists(saved + "/" + key(7) + ".txt"));
  EXPECT_TRUE(fs::exists(saved + "/notes.txt"));
}

}  // namespace
}  // namespace kestrin::platform
