// SPDX-License-Identifier: MIT
#include "console/channel/channel.h"

#include "console/channel/record_form.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "support/child.h"
#include "support/run_error.h"
#include "support/temp_dir.h"

namespace kestrin {
namespace {

namespace fs = std::filesystem;
using testing::become_nobody;
using testing::in_child;
using testing::read_file;
using testing::write_file;

using testing::error_of;

// One text item per record, each record ending its line.
void write_records(const std::vector<std::string>& lines) {
  for (const std::string& line : lines) {
    select_channel(1);
    begin_record();
    write_text_item(line, ItemEnd::last);
  }
}

void save(std::string_view name, const std::vector<std::string>& lines) {
  open_output(name, 1);
  write_records(lines);
  close_channel({1});
}

std::string as_file(const std::vector<std::string>& lines) {
  std::string bytes;
  for (const std::string& line : lines) bytes += "\"" + line + "\"\r\n";
  return bytes;
}

// Records long enough that `count` of them pass several 512-byte blocks.
std::vector<std::string> long_records(int count, char fill = 'x') {
  return std::vector<std::string>(static_cast<std::size_t>(count), std::string(96, fill));
}

// Each test runs in a fresh working directory; every channel is closed after.
class ChannelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = fs::current_path();
    fs::current_path(dir_.path());
    cwd_ = fs::current_path().string();
    prefix_ = "C:" + cwd_;
    std::replace(prefix_.begin(), prefix_.end(), '/', '\\');
    prefix_ += '\\';
  }
  void TearDown() override {
    error_of([] { close_all_channels(); });
    fs::current_path(previous_);
  }

  // Everything in the working directory, to see that no temporary is left.
  std::vector<std::string> entries(const std::string& sub = ".") const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_.file(sub)))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  testing::TempDir dir_;
  fs::path previous_;
  std::string cwd_;
  std::string prefix_;  // "C:\tmp\kestrin-test-...\"
};

// ---------------------------------------------------------------------------
// Opening, writing, closing.

TEST_F(ChannelTest, ChannelNumbersAndDoubleOpens) {
  EXPECT_EQ(error_of([] { open_output("X.TUB", 0); }), 52);
  EXPECT_EQ(error_of([] { open_output("X.TUB", 256); }), 52);
  EXPECT_EQ(error_of([] { open_output("", 1); }), 52);
  EXPECT_EQ(error_of([] { open_output("*.TUB", 1); }), 64);
  EXPECT_EQ(error_of([] { select_channel(1); }), 52);
  EXPECT_EQ(error_of([] { close_channel({1, 9}); }), 0);  // nothing open: nothing done
  open_output("X.TUB", 1);
  EXPECT_EQ(error_of([] { open_output("Y.TUB", 1); }), 55);
  EXPECT_EQ(error_of([] { open_output("x.tub", 2); }), 55);
  EXPECT_EQ(error_of([] { select_channel(2); }), 52);
  close_channel({});
  EXPECT_EQ(error_of([] { select_channel(1); }), 52);
  EXPECT_EQ(entries(), std::vector<std::string>{"X.TUB"});
  EXPECT_EQ(read_file("X.TUB"), "");  // opened and closed: an empty file
}

TEST_F(ChannelTest, DiskFileIsWrittenIn512ByteBlocksAndOnlyAtClose) {
  auto temporary_size = [&] {
    std::vector<std::string> names = entries();
    EXPECT_EQ(names.size(), 1u);
    EXPECT_EQ(names[0].rfind(".X.TUB.", 0), 0u) << names[0];
    return fs::file_size(dir_.file(names[0]));
  };
  open_output("X.TUB", 1);
  write_records({"SHORT", "RECORDS"});
  EXPECT_FALSE(fs::exists("X.TUB"));
  EXPECT_EQ(temporary_size(), 0u);
  write_records(long_records(5));  // 17 + 5 * 100 = 517 bytes so far
  EXPECT_EQ(temporary_size(), 512u);
  EXPECT_FALSE(fs::exists("X.TUB"));
  close_channel({1});
  std::vector<std::string> all = {"SHORT", "RECORDS"};
  for (const std::string& r : long_records(5)) all.push_back(r);
  EXPECT_EQ(read_file("X.TUB"), as_file(all));
  EXPECT_EQ(entries(), std::vector<std::string>{"X.TUB"});
}

TEST_F(ChannelTest, ReplacingLeavesNoTailAndFindsTheFileInAnyCase) {
  fs::create_directory("data");
  write_file("data/x500.tub", std::string(3000, 'o'));
  save("DATA\\X500.TUB", {"NEW"});
  EXPECT_EQ(entries("data"), std::vector<std::string>{"x500.tub"});
  EXPECT_EQ(read_file("data/x500.tub"), "\"NEW\"\r\n");
  save("data/new.tub", {"N"});
  EXPECT_EQ(entries("data"), (std::vector<std::string>{"NEW.TUB", "x500.tub"}));
}

TEST_F(ChannelTest, PermissionBitsAreKeptAndNewFilesFollowTheUmask) {
  mode_t old_mask = umask(027);
  write_file("KEPT.TUB", "old");
  chmod("KEPT.TUB", 0604);
  save("KEPT.TUB", {"A"});
  save("FRESH.TUB", {"B"});
  umask(old_mask);
  auto mode = [](const char* path) {
    struct stat info;
    stat(path, &info);
    return info.st_mode & 07777;
  };
  EXPECT_EQ(mode("KEPT.TUB"), 0604u);
  EXPECT_EQ(mode("FRESH.TUB"), 0640u);
}

TEST_F(ChannelTest, SymbolicLinkKeepsPointingAtTheReplacedFile) {
  fs::create_directory("real");
  write_file("real/tube.dat", "old contents that are longer");
  fs::create_symlink("real/tube.dat", "X.TUB");
  fs::create_symlink("real/missing.dat", "Y.TUB");
  save("X.TUB", {"NEW"});
  save("Y.TUB", {"MADE"});
  EXPECT_TRUE(fs::is_symlink("X.TUB"));
  EXPECT_TRUE(fs::is_symlink("Y.TUB"));
  EXPECT_EQ(read_file("real/tube.dat"), "\"NEW\"\r\n");
  EXPECT_EQ(read_file("real/missing.dat"), "\"MADE\"\r\n");
  EXPECT_EQ(entries("real"), (std::vector<std::string>{"missing.dat", "tube.dat"}));
}

TEST_F(ChannelTest, OpeningRefusals) {
  fs::create_directory("X.TUB");
  write_file("FILE", "f");
  struct Row {
    std::string name;
    int error;
  } rows[] = {
      {"X.TUB", 75},          // a directory of that name
      {"NOSUCH\\X.TUB", 76},  // a missing directory
      {"FILE\\X.TUB", 76},    // a file where a directory should be
      {"NOSUCH\\NUL", 76},    // the null device exists only in directories that do
  };
  for (const Row& row : rows)
    EXPECT_EQ(error_of([&] { open_output(row.name, 1); }), row.error) << row.name;
  EXPECT_EQ(entries(), (std::vector<std::string>{"FILE", "X.TUB"}));
}

TEST_F(ChannelTest, DeviceWords) {
  struct Row {
    std::string name;
    int error;
  } rows[] = {
      {"KYBD:", 54},       {"kybd:X.TUB", 54}, {"PIPE:X.TUB", 80}, {"LPT1:X.TUB", 64},
      {"lpt3: bin ", 68},  {"LPT2:", 68},      {"COM1:X.TUB", 64}, {"COM2:9600,N,8,1", 68},
      {"COM1:1200,X", 64}, {"SCRN:X.TUB", 0},  {"cons:", 0},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(error_of([&] { open_output(row.name, 1); }), row.error) << row.name;
    EXPECT_EQ(error_of([] { select_channel(1); }), row.error == 0 ? 0 : 52) << row.name;
    close_all_channels();
  }
  EXPECT_TRUE(entries().empty());
}

TEST_F(ChannelTest, NullDeviceNamesAndDevicePathsAreWrittenInPlace) {
  for (std::string name : {"nul.tub", "NUL", "C:NUL.X", "\\dev\\null", "/DEV/NULL"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(error_of([&] { save(name, long_records(8)); }), 0);
  }
  EXPECT_TRUE(entries().empty());
  struct stat info;
  ASSERT_EQ(stat("/dev/null", &info), 0);
  EXPECT_TRUE(S_ISCHR(info.st_mode));
}

TEST_F(ChannelTest, FullDeviceIsADeviceError) {
  open_output("\\DEV\\FULL", 1);
  EXPECT_EQ(error_of([] { write_records({"R"}); }), 57);
  // The channel failed and is gone; the stop has nothing left to close.
  EXPECT_EQ(error_of([] { select_channel(1); }), 52);
  EXPECT_EQ(error_of([] { close_all_channels(); }), 0);
}

// CON is standard output (here not a display): raw bytes, Ctrl-Z dropped,
// each record written when its line ends.
TEST_F(ChannelTest, ConsoleNameWritesStandardOutput) {
  fflush(stdout);
  int saved = dup(1);
  int capture = open("captured", O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ASSERT_GE(capture, 0);
  dup2(capture, 1);
  close(capture);
  std::string after_first_record;
  int error = error_of([&] {
    open_output("con.tub", 1);
    write_records(
        {"A\x1a"
         "B"});
    after_first_record = read_file("captured");
    write_records({"C"});
    close_channel({1});
  });
  dup2(saved, 1);
  close(saved);
  EXPECT_EQ(error, 0);
  EXPECT_EQ(after_first_record, "\"AB\"\r\n");
  EXPECT_EQ(read_file("captured"), "\"AB\"\r\n\"C\"\r\n");
}

// A standard output that takes nothing fails both console devices as a
// device fails; the failed channel is released.
TEST_F(ChannelTest, ConsoleDevicesOnAFullStandardOutputAreDeviceErrors) {
  fflush(stdout);
  int saved = dup(1);
  int full = open("/dev/full", O_WRONLY);
  ASSERT_GE(full, 0);
  dup2(full, 1);
  close(full);
  std::vector<int> errors;
  for (std::string_view name : {"CONS:", "con.tub"}) {
    errors.push_back(error_of([&] {
      open_output(name, 1);
      write_records({"R"});
    }));
    errors.push_back(error_of([] { select_channel(1); }));
    close_all_channels();
  }
  dup2(saved, 1);
  close(saved);
  EXPECT_EQ(errors, (std::vector<int>{57, 52, 57, 52}));
}

TEST_F(ChannelTest, CloseAllDeselectsAndWritesWhatIsBuffered) {
  open_output("X.TUB", 1);
  select_channel(1);
  begin_record();
  write_text_item("HALF", ItemEnd::more);
  close_all_channels();
  EXPECT_EQ(read_file("X.TUB"), "\"HALF\",");
  EXPECT_EQ(error_of([] { select_channel(1); }), 52);
}

// ---------------------------------------------------------------------------
// Real faults: each leaves the previous file byte for byte and no temporary.

class FaultTest : public ChannelTest {
 protected:
  void SetUp() override {
    ChannelTest::SetUp();
    old_ = std::string(700, 'p') + "\r\n";
    write_file("X500.TUB", old_);
  }
  void expect_previous_file_kept() {
    EXPECT_EQ(read_file("X500.TUB"), old_);
    EXPECT_EQ(entries(), std::vector<std::string>{"X500.TUB"});
  }
  std::string old_;
};

// The file size limit makes a write stop short, as a full disk does.
TEST_F(FaultTest, FileSizeLimitIsDiskFullAtTheBlockThatDoesNotFit) {
  int status = in_child([] {
    signal(SIGXFSZ, SIG_IGN);
    rlimit limit{1000, 1000};
    setrlimit(RLIMIT_FSIZE, &limit);
    open_output("X500.TUB", 1);
    // 600 bytes fit, the second block does not.
    write_records(long_records(6));
    int error = error_of([] { write_records(long_records(6)); });
    if (error != 61) return 100 + error;
    // The failed channel was released: the stop has nothing to close.
    return error_of([] { close_all_channels(); }) == 0 ? 0 : 99;
  });
  EXPECT_EQ(status, 0);
  expect_previous_file_kept();
}

TEST_F(FaultTest, DiskFullAtCloseReleasesTheChannel) {
  int status = in_child([] {
    signal(SIGXFSZ, SIG_IGN);
    rlimit limit{100, 100};
    setrlimit(RLIMIT_FSIZE, &limit);
    open_output("X500.TUB", 1);
    write_records(long_records(3));  // 300 bytes: all of them wait for the close
    int error = error_of([] { close_channel({1}); });
    if (error != 61) return 100 + error;
    if (error_of([] { select_channel(1); }) != 52) return 98;
    return error_of([] { close_all_channels(); }) == 0 ? 0 : 99;
  });
  EXPECT_EQ(status, 0);
  expect_previous_file_kept();
}

TEST_F(FaultTest, SmallFileSystemRunsFull) {
  fs::create_directory("small");
  if (mount("kestrin", dir_.file("small").c_str(), "tmpfs", 0, "size=64k") != 0)
    GTEST_SKIP() << "no tmpfs can be mounted here";
  std::string old(20000, 'o');
  write_file(dir_.file("small/X500.TUB"), old);
  int error = error_of([] { save("SMALL\\X500.TUB", long_records(1000)); });
  std::string kept = read_file(dir_.file("small/X500.TUB"));
  std::vector<std::string> left = entries("small");
  umount2(dir_.file("small").c_str(), MNT_DETACH);
  EXPECT_EQ(error, 61);
  EXPECT_EQ(kept, old);
  EXPECT_EQ(left, std::vector<std::string>{"X500.TUB"});
}

// Root may write anything; the refusal of a read-only file is seen by an
// ordinary user.
TEST_F(FaultTest, ReadOnlyFileIsRefusedForAnOrdinaryUser) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to become another user";
  chmod(dir_.path().c_str(), 0777);
  chmod("X500.TUB", 0644);
  int status = in_child([] {
    if (!become_nobody()) return 90;
    int error = error_of([] { open_output("X500.TUB", 1); });
    if (error != 75) return 100 + error;
    // The same user may save a file of its own here.
    return error_of([] { save("OWN.TUB", {"O"}); }) == 0 ? 0 : 99;
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(read_file("X500.TUB"), old_);
  EXPECT_EQ(entries(), (std::vector<std::string>{"OWN.TUB", "X500.TUB"}));
}

// A file rewritten in place (its directory refuses the user a new file) takes
// its room first: one that does not fit fails before the first byte of the
// old file is overwritten.
TEST_F(FaultTest, InPlaceRewriteThatDoesNotFitKeepsTheOldFile) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to become another user";
  chmod(dir_.path().c_str(), 0755);
  chmod("X500.TUB", 0666);
  int status = in_child([] {
    if (!become_nobody()) return 90;
    signal(SIGXFSZ, SIG_IGN);
    rlimit limit{1000, 1000};
    setrlimit(RLIMIT_FSIZE, &limit);
    open_output("X500.TUB", 1);
    write_records(long_records(12));  // 1200 bytes
    int error = error_of([] { close_channel({1}); });
    if (error != 61) return 100 + error;
    return error_of([] { close_all_channels(); }) == 0 ? 0 : 99;
  });
  EXPECT_EQ(status, 0);
  expect_previous_file_kept();
}

TEST_F(FaultTest, NoHandleLeftIsTooManyFiles) {
  int status = in_child([] {
    int next = open("/dev/null", O_RDONLY);
    close(next);
    rlimit limit{static_cast<rlim_t>(next), static_cast<rlim_t>(next)};
    setrlimit(RLIMIT_NOFILE, &limit);
    int error = error_of([] { open_output("X500.TUB", 1); });
    return error == 67 ? 0 : 100 + error;
  });
  EXPECT_EQ(status, 0);
  expect_previous_file_kept();
}

TEST_F(ChannelTest, RemovedWorkingDirectoryIsAnUnavailableDrive) {
  fs::create_directory("gone");
  int status = in_child([&] {
    if (chdir("gone") != 0 || rmdir(dir_.file("gone").c_str()) != 0) return 90;
    if (int error = error_of([] { open_output("X.TUB", 1); }); error != 68) return 100 + error;
    // A name from the root needs no current directory.
    return error_of([] { save("\\DEV\\NULL", {"R"}); });
  });
  EXPECT_EQ(status, 0);
}

// The directory disappears before the close: the rename fails, nothing is
// put in place and the error names the missing path.
TEST_F(FaultTest, DirectoryRemovedBeforeClose) {
  fs::create_directory("gone");
  open_output("GONE\\X.TUB", 1);
  write_records({"R"});
  fs::remove_all("gone");
  EXPECT_EQ(error_of([] { close_channel({1}); }), 76);
  expect_previous_file_kept();
}

}  // namespace
}  // namespace kestrin
