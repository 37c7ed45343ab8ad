// SPDX-License-Identifier: MIT
#include "platform/base/retry.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace kestrin::platform {

// errno is looked at only after a negative result, since a successful call may leave an old EINTR
// there. Other errors go back with errno intact.
int retry_open(const char* path, int flags, mode_t mode) {
  int descriptor;
  do descriptor = open(path, flags, mode);
  while (descriptor < 0 && errno == EINTR);
  return descriptor;
}

int retry_openat(int directory, const char* name, int flags, mode_t mode) {
  int descriptor;
  do descriptor = openat(directory, name, flags, mode);
  while (descriptor < 0 && errno == EINTR);
  return descriptor;
}

// A result of 0, the end of the file, ends the loop like a positive count.
ssize_t retry_read(int descriptor, void* buffer, std::size_t size) {
  ssize_t got;
  do got = read(descriptor, buffer, size);
  while (got < 0 && errno == EINTR);
  return got;
}

// A short count is returned as it is, so a caller that needs everything written must go on from
// there.
ssize_t retry_write(int descriptor, const void* bytes, std::size_t size) {
  ssize_t wrote;
  do wrote = write(descriptor, bytes, size);
  while (wrote < 0 && errno == EINTR);
  return wrote;
}

ssize_t retry_pwrite(int descriptor, const void* bytes, std::size_t size, off_t offset) {
  ssize_t wrote;
  do wrote = pwrite(descriptor, bytes, size, offset);
  while (wrote < 0 && errno == EINTR);
  return wrote;
}

}  // namespace kestrin::platform
