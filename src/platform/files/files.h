// SPDX-License-Identifier: MIT
// The file system calls on native paths behind the output file. Every call
// returns a FileResult: kNoError, or the error number of the refusal from the
// errno table together with the system error behind it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/base/errno_table.h"
#include "platform/base/error_number.h"

namespace kestrin::platform {

// How a file operation ended. The channel raises `error`; the command-line
// tools show the system's reason for `system_error` (file_reason).
struct FileResult {
  ErrorNumber error = kNoError;
  int system_error = 0;  // errno; 0 when done
  bool failed() const { return error != kNoError; }
  operator ErrorNumber() const { return error; }  // what the channel takes
};

// The refusal `system_error` at `stage`, and the one errno holds now.
FileResult file_refused(int system_error, FileStage stage);
FileResult file_refused_now(FileStage stage);

// The system's text for a refusal, e.g. "No such file or directory".
std::string file_reason(const FileResult& result);

enum class FileType : std::uint8_t { missing, regular, directory, character_device, other };

// What `path` is, following symbolic links; `error` gets the refusal when
// the path cannot be examined for another reason than a missing last
// component (then the type is `missing` too).
FileType file_type(const std::string& path, FileResult* error);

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
  friend struct HandleAccess;
  int descriptor_ = -1;
};

// Opens an existing character device for writing.
FileResult open_device(const std::string& path, FileHandle& handle);

class DirectoryHandle;

// The same for the name `name` of an open directory: what it is (links not
// followed: the walk has followed them), whether the real user may write
// it, and the device opened.
FileType file_type_at(const DirectoryHandle& directory, const std::string& name, FileResult* error);
FileResult check_writable_at(const DirectoryHandle& directory, const std::string& name);
FileResult open_device_at(const DirectoryHandle& directory, const std::string& name,
                          FileHandle& handle);

// Creates an empty file with a new unique name in `directory`, beginning
// with `stem`, with the permission bits a new file gets under the umask, and
// notes it for the signal handlers; the terminating signals wait from before
// it exists until then. `temporary_name` is set only when it was made.
FileResult create_temporary(const DirectoryHandle& directory, std::string_view stem,
                            FileHandle& handle, std::string& temporary_name);

// Writes all of `bytes` (retrying after a partial write, so the error that
// stopped it is known). A write that stops short without an error is a full
// disk on a disk file and a device failure on a device.
FileResult write_all(const FileHandle& handle, std::string_view bytes, FileStage stage);

// Puts a finished temporary file of `directory` in the place of its `name`:
// its data are made durable, it takes the permission bits (and, where
// allowed, the owner) of the file it replaces, it is closed and renamed over
// `name`, and the directory is synchronised. Where the directory refuses the
// rename (a sticky directory, the file someone else's), `name` is rewritten
// in place from the temporary instead. The temporary is gone afterwards; on
// a failure of the rename road `name` is untouched.
FileResult replace_with_temporary(FileHandle& handle, const DirectoryHandle& directory,
                                  const std::string& temporary_name, const std::string& name);

// Closes and removes a temporary file that will not be used.
void discard_temporary(FileHandle& handle, const DirectoryHandle& directory,
                       const std::string& temporary_name);

// Opens the existing regular file `name` of `directory` for a rewrite in
// place, for where no temporary can be made beside it.
FileResult open_for_rewrite(const DirectoryHandle& directory, const std::string& name,
                            FileHandle& handle);

// Rewrites a file opened by open_for_rewrite with `bytes`: room taken first
// (so a full disk is found before the first byte changes), written, cut to
// the new length, synchronised and closed. The terminating signals wait from
// the first change to the synchronisation, so only SIGKILL or a crash can
// leave old and new bytes mixed.
FileResult rewrite_in_place(FileHandle& handle, std::string_view bytes);

// Closes a handle; an error is a device's.
FileResult close_handle(FileHandle& handle);

}  // namespace kestrin::platform
