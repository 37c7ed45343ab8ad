// SPDX-License-Identifier: MIT
#include "platform/files/whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/base/retry.h"
#include "platform/files/output_file.h"
#include "platform/process/signals.h"

namespace kestrin::platform {

namespace {

std::string reason_of(int error) {
  return std::strerror(error);
}

}  // namespace

namespace {

// Reads an open descriptor to its end, keeping at most `limit` bytes.
WholeFile read_to_end(int handle, std::size_t limit) {
  WholeFile file{false, false, {}, {}};
  char block[65536];
  for (;;) {
    ssize_t got = retry_read(handle, block, sizeof block);
    if (got < 0) {
      file.reason = reason_of(errno);
      file.bytes.clear();
      return file;
    }
    if (got == 0) break;
    std::size_t room = limit - file.bytes.size();
    if (static_cast<std::size_t>(got) > room) {
      file.bytes.append(block, room);
      file.over_limit = true;
      break;
    }
    file.bytes.append(block, static_cast<std::size_t>(got));
  }
  file.read = true;
  return file;
}

}  // namespace

WholeFile read_whole_file(const std::string& path, std::size_t limit) {
  int handle = retry_open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (handle < 0) return {false, false, {}, reason_of(errno)};
  WholeFile file = read_to_end(handle, limit);
  close(handle);
  return file;
}

WholeFile read_whole_standard_input(std::size_t limit) {
  return read_to_end(STDIN_FILENO, limit);
}

std::string replace_file(const std::string& path, std::string_view bytes) {
  // The tools may write a file during a run of their own: a terminating
  // signal removes its temporary as in a data-entry run.
  install_signal_handlers();
  OutputFile file;
  FileResult result = open_native_output(path, file);
  if (!result.failed()) result = write_output_file(file, bytes);
  if (result.failed()) {
    abandon_output_file(file);
    return file_reason(result);
  }
  result = close_output_file(file);
  return result.failed() ? file_reason(result) : "";
}

}  // namespace kestrin::platform
