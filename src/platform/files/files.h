// SPDX-License-Identifier: MIT
// The file system calls on native paths behind the output file. Every call
// returns kNoError or the error number of the refusal, from the errno table.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/base/errno_table.h"
#include "platform/base/error_number.h"

namespace kestrin::platform {

enum class FileType : std::uint8_t { missing, regular, directory, character_device, other };

// What `path` is, following symbolic links; `error` gets the error number
// when the path cannot be examined for another reason than a missing last
// component (then the type is `missing` too).
FileType file_type(const std::string& path, ErrorNumber* error);

// The final target of `path` when its last component is a symbolic link
// (followed link by link, so a dangling link gives the path it would
// create), else `path` itself. Returns kNoError or an error number.
ErrorNumber resolve_link(const std::string& path, std::string& target);

// Whether the real user may write the existing file `path`.
ErrorNumber check_writable(const std::string& path);

// An open file. Move-only, with one owner that closes it; the number behind
// it stays in this layer, so no file can be taken for a standard stream.
class FileHandle {
 public:
  FileHandle() = default;
  FileHandle(FileHandle&& other) noexcept;
  FileHandle& operator=(FileHandle&& other) noexcept;
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  ~FileHandle();  // closes it if still open, errors ignored

  bool is_open() const { return descriptor_ >= 0; }

 private:
  friend struct FileHandleAccess;
  int descriptor_ = -1;
};

// Opens an existing character device for writing.
ErrorNumber open_device(const std::string& path, FileHandle& handle);

// Creates an empty file with a new unique name in `directory`, beginning
// with `stem`, with the permission bits a new file gets under the umask.
// `temporary_path` is set only when it was made.
ErrorNumber create_temporary(const std::string& directory, std::string_view stem,
                             FileHandle& handle, std::string& temporary_path);

// Writes all of `bytes` (retrying after a partial write, so the error that
// stopped it is known). A write that stops short without an error is a full
// disk on a disk file and a device failure on a device.
ErrorNumber write_all(const FileHandle& handle, std::string_view bytes, FileStage stage);

// Puts a finished temporary file in the place of `target`: its data are made
// durable, it takes the permission bits (and, where allowed, the owner) of
// the file it replaces, it is closed and renamed over `target`. Where the
// directory refuses the rename (a sticky directory, the file someone
// else's), `target` is rewritten in place from the temporary instead. The
// temporary is gone afterwards; on a failure of the rename road `target` is
// untouched.
ErrorNumber replace_with_temporary(FileHandle& handle, const std::string& temporary_path,
                                   const std::string& target);

// Closes and removes a temporary file that will not be used.
void discard_temporary(FileHandle& handle, const std::string& temporary_path);

// Opens the existing regular file `path` for a rewrite in place, for where
// no temporary can be made beside it.
ErrorNumber open_for_rewrite(const std::string& path, FileHandle& handle);

// Rewrites a file opened by open_for_rewrite with `bytes`: room taken first
// (so a full disk is found before the first byte changes), written, cut to
// the new length, synchronised and closed. The terminating signals wait from
// the first change to the synchronisation, so only SIGKILL or a crash can
// leave old and new bytes mixed.
ErrorNumber rewrite_in_place(FileHandle& handle, std::string_view bytes);

// Closes a handle; an error is a device's.
ErrorNumber close_handle(FileHandle& handle);

}  // namespace kestrin::platform
