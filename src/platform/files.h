// The file system: every system call on files, and the one table that turns
// a system error into the program's error number. Nothing above this layer
// sees errno; every call here returns 0 or an error number, and the console
// decides whether to raise it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kestrin::platform {

// The same system error means different things when a name is being opened,
// when a disk file is written or closed, and when a device is written.
enum class FileStage : std::uint8_t { opening, disk_writing, device_writing };

// The one table: a system error number to the program's error number.
int file_error_number(int system_error, FileStage stage);

// The process's working directory; nullopt when it cannot be had (removed,
// unreadable).
std::optional<std::string> working_directory();

// The longest native path, terminating zero included.
std::size_t native_path_limit();

// The name of an entry of `directory`: `name` itself when it exists as
// typed, else the first (in byte order) entry equal to it ignoring ASCII
// letter case, else nullopt. A directory that cannot be listed has none.
std::optional<std::string> find_entry_ignoring_case(const std::string& directory,
                                                    std::string_view name);

enum class FileType : std::uint8_t { missing, regular, directory, character_device, other };

// What `path` is, following symbolic links; `error` gets the error number
// when the path cannot be examined for another reason than a missing last
// component (then the type is `missing` too).
FileType file_type(const std::string& path, int* error);

// The final target of `path` when its last component is a symbolic link
// (followed link by link, so a dangling link gives the path it would
// create), else `path` itself. Returns 0 or an error number.
int resolve_link(const std::string& path, std::string& target);

// Whether the real user may write the existing file `path`: 0 or an error.
int check_writable(const std::string& path);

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
int open_device(const std::string& path, FileHandle& handle);

// Creates an empty file with a new unique name in `directory`, beginning
// with `stem`, with the permission bits a new file gets under the umask.
// `temporary_path` is set only when it was made.
int create_temporary(const std::string& directory, std::string_view stem, FileHandle& handle,
                     std::string& temporary_path);

// Writes all of `bytes` (retrying after a partial write, so the error that
// stopped it is known). A write that stops short without an error is
// reported as 61 on a disk file and 57 on a device.
int write_all(const FileHandle& handle, std::string_view bytes, FileStage stage);

// Puts a finished temporary file in the place of `target`: its data are made
// durable, it takes the permission bits (and, where allowed, the owner) of
// the file it replaces, it is closed and renamed over `target`. Where the
// directory refuses the rename (a sticky directory, the file someone
// else's), `target` is rewritten in place from the temporary instead. The
// temporary is gone afterwards; on a failure of the rename road `target` is
// untouched.
int replace_with_temporary(FileHandle& handle, const std::string& temporary_path,
                           const std::string& target);

// Closes and removes a temporary file that will not be used.
void discard_temporary(FileHandle& handle, const std::string& temporary_path);

// Opens the existing regular file `path` for a rewrite in place, for where
// no temporary can be made beside it.
int open_for_rewrite(const std::string& path, FileHandle& handle);

// Rewrites a file opened by open_for_rewrite with `bytes`: room taken first
// (so a full disk is found before the first byte changes), written, cut to
// the new length, synchronised and closed. The terminating signals wait from
// the first change to the synchronisation, so only SIGKILL or a crash can
// leave old and new bytes mixed.
int rewrite_in_place(FileHandle& handle, std::string_view bytes);

// Closes a handle: 0 or an error number (for a device).
int close_handle(FileHandle& handle);

}  // namespace kestrin::platform
