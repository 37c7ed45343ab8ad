// SPDX-License-Identifier: MIT
#include "platform/process/standard_streams.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace kestrin::platform {
namespace {

// Puts the read or write end of a pipe in place of a standard stream for
// the life of the fixture.
class Redirected {
 public:
  // For standard input the pipe's read end takes over fd, for any other stream its write end. Both
  // original ends stay open beside the copy, for the test to use.
  explicit Redirected(int fd) : fd_(fd) {
    EXPECT_EQ(pipe(pipe_), 0);
    // dup2 closes what fd referred to, so this duplicate is what lets the destructor put the real
    // stream back.
    saved_ = dup(fd);
    dup2(fd == STDIN_FILENO ? pipe_[0] : pipe_[1], fd);
  }
  ~Redirected() {
    dup2(saved_, fd_);
    close(saved_);
    if (pipe_[0] >= 0) close(pipe_[0]);
    if (pipe_[1] >= 0) close(pipe_[1]);
  }
  int reader() const { return pipe_[0]; }
  int writer() const { return pipe_[1]; }
  // With standard input redirected this is the pipe's only write end, so closing it gives the
  // reader end of file. The -1 stops the destructor closing a number that may since belong to
  // another file.
  void close_writer() {
    close(pipe_[1]);
    pipe_[1] = -1;
  }
  void close_reader() {
    close(pipe_[0]);
    pipe_[0] = -1;
  }

 private:
  int fd_, saved_;
  int pipe_[2];
};

TEST(StandardStreams, InputIsReadByteByByteToItsEnd) {
  Redirected input(STDIN_FILENO);
  EXPECT_FALSE(stdin_ready()) << "an empty open pipe has nothing to read";
  // The literal is split because a hex escape takes every hex digit that follows: "\xffb" would be
  // one escape, not 0xff and then 'b'.
  ASSERT_EQ(write(input.writer(),
                  "a\xff"
                  "b",
                  3),
            3);
  EXPECT_TRUE(stdin_ready());
  EXPECT_EQ(stdin_read_byte(), 'a');
  EXPECT_EQ(stdin_read_byte(), 0xff) << "bytes are unsigned, not -1";
  EXPECT_TRUE(stdin_ready()) << "the rest is in the buffer";
  EXPECT_EQ(stdin_read_byte(), 'b');
  input.close_writer();
  EXPECT_TRUE(stdin_ready()) << "the end can be read without waiting";
  EXPECT_EQ(stdin_read_byte(), -1);
  EXPECT_EQ(stdin_read_byte(), -1);
}

// Collects what the pipe holds now. The write end is still open, so a blocking read would wait for
// more instead of ending; with O_NONBLOCK an empty pipe makes read return -1, and the loop stops.
std::string drain(int fd) {
  fcntl(fd, F_SETFL, O_NONBLOCK);
  std::string got;
  char buffer[4096];
  for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;)
    got.append(buffer, static_cast<std::size_t>(n));
  return got;
}

TEST(StandardStreams, OutputIsBufferedUntilFlush) {
  Redirected output(STDOUT_FILENO);
  stdout_write("hello, ");
  EXPECT_EQ(drain(output.reader()), "");
  stdout_write(std::string(10000, 'x'));  // more than the buffer holds
  stdout_flush();
  EXPECT_EQ(drain(output.reader()), "hello, " + std::string(10000, 'x'));
}

TEST(StandardStreams, FailedWritesAreDroppedAndTheRunGoesOn) {
  // With the default action, writing to a pipe that has no reader would end the test program
  // itself.
  signal(SIGPIPE, SIG_IGN);  // as terminal_start sets it
  {
    // The inner scope puts the real stream back before the second pipe is set up, and "lost" must
    // not turn up there.
    Redirected output(STDOUT_FILENO);
    output.close_reader();
    stdout_write("lost");
    stdout_flush();
  }
  Redirected output(STDOUT_FILENO);
  stdout_write("next");
  stdout_flush();
  EXPECT_EQ(drain(output.reader()), "next");
}

TEST(StandardStreams, WriteThroughFollowsTheBufferedTextAndReportsAFailure) {
  signal(SIGPIPE, SIG_IGN);
  {
    Redirected output(STDOUT_FILENO);
    stdout_write("screen ");
    EXPECT_EQ(stdout_write_through("records"), kNoError);
    EXPECT_EQ(drain(output.reader()), "screen records");
    output.close_reader();
    EXPECT_EQ(stdout_write_through("lost"), kDeviceIoError);
  }
}

// Each closed standard stream gets the null device, opened for its
// direction; open ones are left alone; the next file opened gets a number
// above them.
TEST(StandardStreams, ClosedOnesAreOpenedOnTheNullDevice) {
  struct stat null_device {};
  ASSERT_EQ(stat("/dev/null", &null_device), 0);
  const std::vector<std::vector<int>> cases = {{0}, {1}, {2}, {0, 1, 2}};
  for (const std::vector<int>& closed : cases) {
    SCOPED_TRACE(::testing::PrintToString(closed));
    fflush(stdout);
    // Closing descriptors 0 to 2 in the test program would cut off its own output, so a child does
    // it and reports through its exit status.
    pid_t pid = fork();
    if (pid == 0) {
      struct stat before[3];
      for (int fd = 0; fd <= 2; ++fd) fstat(fd, &before[fd]);
      for (int fd : closed) close(fd);
      open_closed_standard_streams();
      // One bit for each kind of fault: 1 a stream not open, 2 the wrong file, 4 the wrong access
      // mode, 8 a later file numbered 2 or lower. A status of 6 means wrong file and wrong mode.
      int faults = 0;
      for (int fd = 0; fd <= 2; ++fd) {
        struct stat now;
        if (fstat(fd, &now) != 0) {
          faults |= 1;
          continue;
        }
        bool was_closed = false;
        for (int c : closed) was_closed = was_closed || c == fd;
        const struct stat& expected = was_closed ? null_device : before[fd];
        if (now.st_ino != expected.st_ino || now.st_dev != expected.st_dev) faults |= 2;
        int mode = fcntl(fd, F_GETFL) & O_ACCMODE;
        if (was_closed && mode != (fd == 0 ? O_RDONLY : O_WRONLY)) faults |= 4;
      }
      // open returns the lowest free number, so anything above 2 shows that all three are taken.
      if (open("/dev/zero", O_RDONLY) <= 2) faults |= 8;
      _exit(faults);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
  }
}

}  // namespace
}  // namespace kestrin::platform
