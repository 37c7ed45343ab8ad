// SPDX-License-Identifier: MIT
#include "platform/base/descriptor_write.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>

#include "support/temp_dir.h"

namespace kestrin::platform {
namespace {

// Runs writes against real descriptors to pin down two promises: a write at an explicit offset
// leaves the descriptor's own position where it was, and a write that is stopped comes back
// incomplete with the errno value of the call that failed.
TEST(DescriptorWrite, AtAnOffsetLeavesThePositionAlone) {
  testing::TempDir dir;
  std::string path = dir.file("f");
  testing::write_file(path, "0123456789");
  int fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(lseek(fd, 2, SEEK_SET), 2);
  DescriptorWrite at = write_fully_at(fd, "ab", 6);
  EXPECT_TRUE(at.complete);
  DescriptorWrite here = write_fully(fd, "XY");  // still at 2
  EXPECT_TRUE(here.complete);
  close(fd);
  // "ab" replaced bytes 6 and 7, "XY" bytes 2 and 3.
  EXPECT_EQ(testing::read_file(path), "01XY45ab89");
}

TEST(DescriptorWrite, TheErrorThatStoppedIt) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  DescriptorWrite end = write_fully_at(fds[1], "x", 0);  // a pipe has no offsets
  EXPECT_FALSE(end.complete);
  EXPECT_EQ(end.error, ESPIPE);
  close(fds[0]);
  close(fds[1]);
}

}  // namespace
}  // namespace kestrin::platform
