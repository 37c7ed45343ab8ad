// SPDX-License-Identifier: MIT
// open, read and write started again when a signal interrupts them (EINTR),
// so that a handled signal (a resize, a continue) never fails a call.
// Async-signal-safe: the give-back in a signal handler writes through them.
#pragma once

#include <sys/types.h>

#include <cstddef>

namespace kestrin::platform {

int retry_open(const char* path, int flags, mode_t mode = 0);
int retry_openat(int directory, const char* name, int flags, mode_t mode = 0);
ssize_t retry_read(int descriptor, void* buffer, std::size_t size);
ssize_t retry_write(int descriptor, const void* bytes, std::size_t size);
ssize_t retry_pwrite(int descriptor, const void* bytes, std::size_t size, off_t offset);

}  // namespace kestrin::platform
