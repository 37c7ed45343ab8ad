// SPDX-License-Identifier: MIT
#include "platform/files/directory_handle.h"

#include <unistd.h>

#include "platform/files/handle_access.h"

namespace kestrin::platform {

int HandleAccess::descriptor(const DirectoryHandle& handle) {
  return handle.descriptor_;
}

void HandleAccess::adopt(DirectoryHandle& handle, int descriptor) {
  // Closes the directory held before, so each step of a walk gives up its parent once the child is
  // open.
  handle = DirectoryHandle();
  handle.descriptor_ = descriptor;
}

DirectoryHandle::DirectoryHandle(DirectoryHandle&& other) noexcept
    : descriptor_(other.descriptor_) {
  // Both destructors would otherwise close the same number, which may by then belong to another
  // file.
  other.descriptor_ = -1;
}

DirectoryHandle& DirectoryHandle::operator=(DirectoryHandle&& other) noexcept {
  // A self-move would close the descriptor and lose it.
  if (this != &other) {
    if (descriptor_ >= 0) close(descriptor_);
    descriptor_ = other.descriptor_;
    other.descriptor_ = -1;
  }
  return *this;
}

DirectoryHandle::~DirectoryHandle() {
  // 0 is a valid descriptor; only negative means empty.
  if (descriptor_ >= 0) close(descriptor_);
}

}  // namespace kestrin::platform
