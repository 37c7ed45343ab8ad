// SPDX-License-Identifier: MIT
#include "platform/files/path.h"

#include <gtest/gtest.h>

namespace kestrin::platform {
namespace {

TEST(Path, SplitAtTheLastSlash) {
  // A path without a slash gets "." as its directory, and a slash at the very front is kept as "/"
  // rather than cut to nothing. "a/b/" splits at its last slash into "a/b" and an empty name.
  struct Row {
    const char* path;
    const char* directory;
    const char* name;
  } rows[] = {
      {"/DATA/X500.TUB", "/DATA", "X500.TUB"},
      {"/X500.TUB", "/", "X500.TUB"},
      {"X500.TUB", ".", "X500.TUB"},
      {"a/b/", "a/b", ""},
      {"/", "/", ""},
  };
  for (const Row& r : rows) {
    PathParts parts = split_path(r.path);
    EXPECT_EQ(parts.directory, r.directory) << r.path;
    EXPECT_EQ(parts.name, r.name) << r.path;
  }
}

TEST(Path, JoinPutsOneSlashBetween) {
  EXPECT_EQ(join_path("/DATA", "X500.TUB"), "/DATA/X500.TUB");
  EXPECT_EQ(join_path("/DATA/", "X500.TUB"), "/DATA/X500.TUB");
  EXPECT_EQ(join_path("/", "X500.TUB"), "/X500.TUB");
  // An empty directory counts as the root here, not as the current directory.
  EXPECT_EQ(join_path("", "X500.TUB"), "/X500.TUB");
}

}  // namespace
}  // namespace kestrin::platform
