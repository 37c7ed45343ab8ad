// SPDX-License-Identifier: MIT
// Standard input and output as plain byte streams, buffered in both ways.
#include "platform/process/standard_streams.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/base/descriptor_write.h"
#include "platform/base/errno_table.h"
#include "platform/base/retry.h"
#include "platform/process/key_wait.h"

namespace kestrin::platform {

namespace {

struct InputBuffer {
  unsigned char bytes[4096];
  std::size_t next = 0;
  std::size_t end = 0;
  bool at_end = false;
};
InputBuffer input;

struct OutputBuffer {
  char bytes[8192];
  std::size_t used = 0;
  bool flush_registered = false;
  int first_error = 0;  // of the writes whose errors are otherwise ignored
};
OutputBuffer output;

void flush_at_exit() {
  stdout_flush();
}

// Writes all of `bytes` to `descriptor`; an error is a device's.
ErrorNumber write_descriptor(int descriptor, std::string_view bytes) {
  DescriptorWrite end = write_fully(descriptor, bytes);
  if (end.complete) return kNoError;
  return error_number(end.error != 0 ? end.error : EIO, FileStage::device_writing);
}

}  // namespace

void open_closed_standard_streams() {
  for (int stream = STDIN_FILENO; stream <= STDERR_FILENO; ++stream) {
    if (fcntl(stream, F_GETFD) != -1 || errno != EBADF) continue;
    // The lower numbers are all open, so the stream's own number is the one
    // given. Without a null device, a directory keeps the number taken: it
    // can be neither read nor written.
    if (retry_open("/dev/null", stream == STDIN_FILENO ? O_RDONLY : O_WRONLY) < 0)
      retry_open("/", O_RDONLY | O_DIRECTORY);
  }
}

bool stdin_is_terminal() {
  return isatty(STDIN_FILENO) == 1;
}

int stdin_read_byte() {
  while (input.next == input.end) {
    if (input.at_end) return -1;
    // The wait ends for a byte or for Ctrl-C's signal; without a terminal in
    // line mode no such signal is taken and the poll ends for bytes only.
    if (take_interrupt()) return kStdinBreak;
    if (!wait_for_keyboard(STDIN_FILENO, -1).input) continue;
    ssize_t got = retry_read(STDIN_FILENO, input.bytes, sizeof input.bytes);
    if (got <= 0) {
      input.at_end = true;  // a read error ends the input like its end
      return -1;
    }
    input.next = 0;
    input.end = static_cast<std::size_t>(got);
  }
  return input.bytes[input.next++];
}

bool stdin_ready() {
  if (input.next != input.end || input.at_end) return true;
  pollfd poller{STDIN_FILENO, POLLIN, 0};
  int ready;
  do {
    ready = poll(&poller, 1, 0);
  } while (ready < 0 && errno == EINTR);
  // End of input and errors show as POLLHUP/POLLERR/POLLNVAL: the next read
  // returns at once, so they count as ready.
  return ready != 0;
}

void stdout_write(std::string_view bytes) {
  if (!output.flush_registered) {
    output.flush_registered = true;
    std::atexit(flush_at_exit);
  }
  while (!bytes.empty()) {
    if (output.used == sizeof output.bytes) stdout_flush();
    std::size_t room = sizeof output.bytes - output.used;
    std::size_t n = bytes.size() < room ? bytes.size() : room;
    for (std::size_t i = 0; i < n; ++i) output.bytes[output.used + i] = bytes[i];
    output.used += n;
    bytes.remove_prefix(n);
  }
}

void stdout_flush() {
  // Errors are ignored (the bytes are dropped), only noted for stdout_finish.
  DescriptorWrite end = write_fully(STDOUT_FILENO, std::string_view(output.bytes, output.used));
  if (!end.complete && output.first_error == 0)
    output.first_error = end.error != 0 ? end.error : EIO;
  output.used = 0;
}

std::string stdout_finish() {
  stdout_flush();
  if (std::fflush(stdout) != 0 && output.first_error == 0) output.first_error = errno;
  // A file system may report a failed write only when the file is closed.
  if (close(STDOUT_FILENO) != 0 && errno != EINTR && output.first_error == 0)
    output.first_error = errno;
  return output.first_error == 0 ? std::string() : std::strerror(output.first_error);
}

ErrorNumber stdout_write_through(std::string_view bytes) {
  stdout_flush();
  return write_descriptor(STDOUT_FILENO, bytes);
}

void stderr_write(std::string_view bytes) {
  write_descriptor(STDERR_FILENO, bytes);
}

}  // namespace kestrin::platform
