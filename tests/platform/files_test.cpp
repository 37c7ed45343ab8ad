/*
 * Runs a table of errno values through file_error_number at three stages, opening, disk writing
 * and device writing, and compares each result with the row's expected number.
 */
#include "platform/files.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace kestrin::platform {
namespace {

// The same system error means different things at opening and at a write.
TEST(FileErrors, StageDecidesTheNumber) {
  struct Row {
    int system_error;
    // ENOSPC, for example, is 67 at opening, 61 at a disk write and 57 at a device write.
    int opening, disk_writing, device_writing;
  } rows[] = {
      {ENOENT, 76, 76, 57}, {ENOTDIR, 76, 76, 57}, {EMFILE, 67, 67, 67},
      {ENFILE, 67, 67, 67}, {EACCES, 75, 75, 57},  {EPERM, 75, 75, 57},
      {EISDIR, 75, 75, 57}, {ETXTBSY, 70, 70, 70}, {EWOULDBLOCK, 70, 70, 24},
      {EROFS, 70, 70, 70},  {ENOSPC, 67, 61, 57},  {EDQUOT, 67, 61, 57},
      {EFBIG, 61, 61, 57},  {EIO, 57, 57, 57},     {ENAMETOOLONG, 64, 64, 57},
      {ENOMEM, 7, 7, 7},    {EINVAL, 67, 57, 57},
  };
  for (const Row& row : rows) {
    // Adds the errno to a failure message, which would otherwise show only the mapped numbers.
    SCOPED_TRACE(row.system_error);
    EXPECT_EQ(file_error_number(row.system_error, FileStage::opening), row.opening);
    EXPECT_EQ(file_error_number(row.system_error, FileStage::disk_writing), row.disk_writing);
    EXPECT_EQ(file_error_number(row.system_error, FileStage::device_writing), row.device_writing);
  }
}

}  // namespace
}  // namespace kestrin::platform
