/*
 * Checks buffered standard input and output through pipes put in place of the real descriptors.
 * Redirected makes the swap and undoes it when it goes out of scope, so the tests can follow one
 * another in one process. For input, a test writes to the pipe and reads back through the stdin
 * functions; for output, it writes through the stdout functions and drain collects what reached
 * the pipe.
 */
#include "platform/standard_streams.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <string>

namespace kestrin::platform {
namespace {

// Puts the read or write end of a pipe in place of a standard stream for
// the life of the fixture.
class Redirected {
 public:
  explicit Redirected(int fd) : fd_(fd) {
    EXPECT_EQ(pipe(pipe_), 0);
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
  void close_writer() {
    close(pipe_[1]);
    pipe_[1] = -1;
  }
  // With standard output redirected this was the only read end, so later writes to the stream
  // fail.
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

// Non-blocking, since the open write end would otherwise keep read waiting once the pipe is empty.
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
  // Without this the write to the readerless pipe would kill the test program before it could
  // check anything.
  signal(SIGPIPE, SIG_IGN);  // as terminal_start sets it
  {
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

}  // namespace
}  // namespace kestrin::platform
