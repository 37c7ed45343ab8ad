// SPDX-License-Identifier: MIT
// The one way from a handle of this room to the number behind it, for this
// room's own sources: nothing outside platform/files sees a descriptor.
#pragma once

namespace kestrin::platform {

class FileHandle;
class DirectoryHandle;

struct HandleAccess {
  static int descriptor(const FileHandle& handle);
  static int descriptor(const DirectoryHandle& handle);
  // Gives `descriptor` to the handle, closing what it held.
  static void adopt(FileHandle& handle, int descriptor);
  static void adopt(DirectoryHandle& handle, int descriptor);
  // Takes the descriptor back out; the handle holds none after.
  static int release(FileHandle& handle);
};

}  // namespace kestrin::platform
