// SPDX-License-Identifier: MIT
// An open directory, for the *at calls of this room: what is opened, made,
// renamed or removed in it stays in that directory wherever it is moved.
#pragma once

namespace kestrin::platform {

// Move-only, with one owner that closes it.
class DirectoryHandle {
 public:
  DirectoryHandle() = default;
  DirectoryHandle(DirectoryHandle&& other) noexcept;
  DirectoryHandle& operator=(DirectoryHandle&& other) noexcept;
  DirectoryHandle(const DirectoryHandle&) = delete;
  DirectoryHandle& operator=(const DirectoryHandle&) = delete;
  ~DirectoryHandle();

  bool is_open() const { return descriptor_ >= 0; }

 private:
  friend struct HandleAccess;
  int descriptor_ = -1;
};

}  // namespace kestrin::platform
