// SPDX-License-Identifier: MIT
#include "platform/files/whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/base/descriptor_write.h"
#include "platform/base/retry.h"
#include "platform/files/path.h"
#include "platform/process/signals.h"

namespace kestrin::platform {

namespace {

// Reads a file into memory up to a limit, or replaces one through a temporary in the same
// directory, so that the rename stays within one file system. Both report failure as the system's
// text for the error, which replace_file returns directly, with an empty string for success.
std::string reason_of(int error) {
  return std::strerror(error);
}

// A write that writes nothing at all is a full disk.
int write_everything(int handle, std::string_view bytes) {
  DescriptorWrite end = write_fully(handle, bytes);
  if (end.complete) return 0;
  return end.error != 0 ? end.error : ENOSPC;
}

// The mask can only be read by setting it, so it is put back at once. A mask of 022 gives 0644.
mode_t new_file_mode() {
  mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

}  // namespace

WholeFile read_whole_file(const std::string& path, std::size_t limit) {
  WholeFile file{false, false, {}, {}};
  int handle = retry_open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (handle < 0) {
    file.reason = reason_of(errno);
    return file;
  }
  char block[65536];
  for (;;) {
    ssize_t got = retry_read(handle, block, sizeof block);
    if (got < 0) {
      file.reason = reason_of(errno);
      close(handle);
      file.bytes.clear();
      return file;
    }
    if (got == 0) break;
    // The bytes held never exceed `limit`, so this cannot wrap. A file of exactly `limit` bytes
    // ends at the next read without being marked over it.
    std::size_t room = limit - file.bytes.size();
    if (static_cast<std::size_t>(got) > room) {
      file.bytes.append(block, room);
      file.over_limit = true;
      break;
    }
    file.bytes.append(block, static_cast<std::size_t>(got));
  }
  close(handle);
  file.read = true;
  return file;
}

std::string replace_file(const std::string& path, std::string_view bytes) {
  PathParts parts = split_path(path);
  if (parts.name.empty()) return reason_of(EISDIR);
  std::string hidden = "." + parts.name + ".XXXXXX";
  std::string temporary =
      path.find('/') == std::string::npos ? hidden : join_path(parts.directory, hidden);
  // mkostemp writes the name it chose into `temporary`, which the later steps use.
  int handle = mkostemp(temporary.data(), O_CLOEXEC);
  if (handle < 0) return reason_of(errno);
  signals_note_temporary(temporary.c_str());

  struct stat replaced;
  mode_t mode = stat(path.c_str(), &replaced) == 0 && S_ISREG(replaced.st_mode)
                    ? replaced.st_mode & 07777
                    : new_file_mode();
  // Each step runs only while no error is set, so the first one is reported; close alone always
  // runs. The mode is set because mkostemp creates the file as 0600, and fsync comes before the
  // rename so that the new name never stands for unwritten data.
  int error = write_everything(handle, bytes);
  if (error == 0 && fchmod(handle, mode) != 0) error = errno;
  if (error == 0 && fsync(handle) != 0) error = errno;
  if (close(handle) != 0 && error == 0) error = errno;
  if (error == 0 && rename(temporary.c_str(), path.c_str()) != 0) error = errno;
  if (error != 0) unlink(temporary.c_str());
  signals_note_temporary(nullptr);
  return error != 0 ? reason_of(error) : "";
}

}  // namespace kestrin::platform
