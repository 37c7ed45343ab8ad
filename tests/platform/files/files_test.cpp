// SPDX-License-Identifier: MIT
// The error number of each refusal this machine can be made to give, made
// real; the rest of the errno table below.
#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/base/errno_table.h"
#include "platform/files/output_file.h"
#include "support/child.h"
#include "support/temp_dir.h"

namespace kestrin::platform {
namespace {

namespace fs = std::filesystem;
using testing::write_file;

// A native path as a drive path taken as it is (no case lookup).
DrivePath as_drive_path(const std::string& native) {
  DrivePath path{{}, 0, false};
  for (const fs::path& part : fs::path(native).relative_path()) path.components.push_back(part);
  path.inherited = path.components.size();
  return path;
}

ErrorNumber open_native(const std::string& native, OutputFile& file) {
  return open_output_file(as_drive_path(native), file);
}

// Opens, writes `bytes` and closes; the first refusal.
ErrorNumber save_native(const std::string& native, const std::string& bytes) {
  OutputFile file;
  if (ErrorNumber error = open_native(native, file); error != kNoError) return error;
  if (ErrorNumber error = write_output_file(file, bytes); error != kNoError) {
    abandon_output_file(file);
    return error;
  }
  return close_output_file(file);
}

class FileFaults : public ::testing::Test {
 protected:
  // Runs `fault` in a child (limits and users stay there) and gives the
  // error number it ended with.
  static int number_of(const std::function<ErrorNumber()>& fault) {
    return testing::in_child([&] { return static_cast<int>(fault()); });
  }
  std::string at(const std::string& name) const { return dir_.file(name); }

  testing::TempDir dir_;
};

TEST_F(FileFaults, OpeningRefusals) {
  write_file(at("FILE"), "f");
  fs::create_directory(at("SUB"));
  fs::create_symlink(at("LOOP2"), at("LOOP1"));
  fs::create_symlink(at("LOOP1"), at("LOOP2"));
  struct Row {
    const char* what;
    std::string native;
    int error;
  } rows[] = {
      {"a missing directory (ENOENT)", at("NOSUCH/X.TUB"), 76},
      {"a file where a directory should be (ENOTDIR)", at("FILE/X.TUB"), 76},
      {"a loop of symbolic links", at("LOOP1"), 76},
      {"a loop of symbolic links on the way (ELOOP)", at("LOOP1/X.TUB"), 76},
      {"a component longer than the system takes (ENAMETOOLONG)", at(std::string(300, 'A')), 64},
      {"a directory", at("SUB"), 75},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(number_of([&] { return save_native(row.native, "R"); }), row.error);
  }
  EXPECT_TRUE(fs::is_empty(at("SUB")));
}

// Root may write anything: an ordinary user meets the refusals (EACCES).
TEST_F(FileFaults, AccessDeniedIsAPathFileAccessError) {
  write_file(at("READONLY.TUB"), "old");
  chmod(at("READONLY.TUB").c_str(), 0644);
  fs::create_directory(at("CLOSED"));
  chmod(at("CLOSED").c_str(), 0555);
  bool root = geteuid() == 0;
  auto as_user = [&](const std::string& native) {
    return number_of([&] {
      if (root && !testing::become_nobody()) return kNoError;
      return save_native(native, "R");
    });
  };
  if (root) {
    chmod(dir_.path().c_str(), 0755);  // the user may enter, not create
    EXPECT_EQ(as_user(at("READONLY.TUB")), 75) << "a read-only file";
  }
  EXPECT_EQ(as_user(at("CLOSED/NEW.TUB")), 75) << "a directory that takes no new file";
  EXPECT_EQ(testing::read_file(at("READONLY.TUB")), "old");
}

TEST_F(FileFaults, NoHandleLeftIsTooManyFiles) {
  EXPECT_EQ(number_of([&] {
              int next = open("/dev/null", O_RDONLY);
              close(next);
              rlimit limit{static_cast<rlim_t>(next), static_cast<rlim_t>(next)};
              setrlimit(RLIMIT_NOFILE, &limit);
              return save_native(at("X.TUB"), "R");
            }),
            67);
}

TEST_F(FileFaults, WritingRefusals) {
  std::string block(4096, 'x');
  // The size limit (EFBIG).
  EXPECT_EQ(number_of([&] {
              signal(SIGXFSZ, SIG_IGN);
              rlimit limit{1000, 1000};
              setrlimit(RLIMIT_FSIZE, &limit);
              return save_native(at("X.TUB"), block);
            }),
            61);
  // A device that takes nothing (ENOSPC on a device).
  EXPECT_EQ(number_of([&] { return save_native("/dev/full", block); }), 57);
  EXPECT_FALSE(fs::exists(at("X.TUB")));
}

// A file system of its own, where mounting is allowed: full (ENOSPC) and
// read-only (EROFS).
TEST_F(FileFaults, SmallAndReadOnlyFileSystems) {
  fs::create_directory(at("small"));
  fs::create_directory(at("readonly"));
  if (mount("kestrin", at("small").c_str(), "tmpfs", 0, "size=64k") != 0)
    GTEST_SKIP() << "no tmpfs can be mounted here";
  bool readonly = mount("kestrin", at("readonly").c_str(), "tmpfs", MS_RDONLY, "size=64k") == 0;
  int full = number_of([&] { return save_native(at("small/X.TUB"), std::string(100000, 'x')); });
  int refused = readonly ? number_of([&] { return save_native(at("readonly/X.TUB"), "R"); }) : 70;
  bool left = fs::is_empty(at("small"));
  umount2(at("small").c_str(), MNT_DETACH);
  if (readonly) umount2(at("readonly").c_str(), MNT_DETACH);
  EXPECT_EQ(full, 61);
  EXPECT_TRUE(left);
  EXPECT_EQ(refused, 70);
}

// What cannot be made to happen here stays a table: the system-wide file
// table (ENFILE) is shared with everything else on the machine, quotas
// (EDQUOT) need a file system set up for them, a failing or missing medium
// (EIO, ENOMEDIUM, EMEDIUMTYPE) needs the hardware, the kernel's own memory
// (ENOMEM) cannot be exhausted on purpose, a read-only file system (EROFS)
// needs a mount, which may be refused, and a device that would block
// (EAGAIN) needs one. EINVAL stands for every error the table does not name.
TEST(ErrnoTable, ErrorsNoTestCanMakeHappen) {
  struct Row {
    int system_error;
    int opening, disk_writing, device_writing;
  } rows[] = {
      {ENFILE, 67, 67, 67},      {EDQUOT, 67, 61, 57}, {EIO, 57, 57, 57},
      {ENOMEM, 7, 7, 7},         {EROFS, 70, 70, 70},  {ENOMEDIUM, 71, 71, 71},
      {EMEDIUMTYPE, 72, 72, 72}, {EAGAIN, 70, 70, 24}, {EINVAL, 67, 57, 57},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.system_error);
    EXPECT_EQ(static_cast<int>(error_number(row.system_error, FileStage::opening)), row.opening);
    EXPECT_EQ(static_cast<int>(error_number(row.system_error, FileStage::disk_writing)),
              row.disk_writing);
    EXPECT_EQ(static_cast<int>(error_number(row.system_error, FileStage::device_writing)),
              row.device_writing);
  }
}

}  // namespace
}  // namespace kestrin::platform
