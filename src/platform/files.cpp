// The file system on Linux: the system calls behind the output channel and
// the one errno table.
#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <new>
#include <vector>

#include "platform/signals.h"

namespace kestrin::platform {

// The one way to the number behind a FileHandle.
struct FileHandleAccess {
  static int descriptor(const FileHandle& handle) { return handle.descriptor_; }
  static void adopt(FileHandle& handle, int descriptor) {
    handle = FileHandle();
    handle.descriptor_ = descriptor;
  }
  static int release(FileHandle& handle) {
    int descriptor = handle.descriptor_;
    handle.descriptor_ = -1;
    return descriptor;
  }
};

namespace {

// ---------------------------------------------------------------------------
// The errno table. Columns: opening a name (resolving, checking, creating),
// writing or closing a disk file (write, fsync, close, rename), writing a
// device. The program's numbers: 7 Out of memory, 24 Device timeout, 57
// Device I/O error, 61 Disk full, 64 Bad file name, 67 Too many files, 68
// Device unavailable, 70 Permission denied, 71 Disk not ready, 72 Disk-media
// error, 75 Path/File access error, 76 Path not found.

struct ErrnoRow {
  int system_error;
  std::uint8_t opening;
  std::uint8_t disk_writing;
  std::uint8_t device_writing;
};

constexpr std::array kErrnoTable = {
    // A missing or non-directory path component: the path is not there.
    ErrnoRow{ENOENT, 76, 76, 57},
    ErrnoRow{ENOTDIR, 76, 76, 57},
    ErrnoRow{ELOOP, 76, 76, 57},
    ErrnoRow{ENAMETOOLONG, 64, 64, 57},
    // Out of handles.
    ErrnoRow{EMFILE, 67, 67, 67},
    ErrnoRow{ENFILE, 67, 67, 67},
    // Refused access: a read-only file, a directory of that name.
    ErrnoRow{EACCES, 75, 75, 57},
    ErrnoRow{EPERM, 75, 75, 57},
    ErrnoRow{EISDIR, 75, 75, 57},
    // Sharing and lock conflicts, and a write-protected medium.
    ErrnoRow{ETXTBSY, 70, 70, 70},
    ErrnoRow{EAGAIN, 70, 70, 24},  // EWOULDBLOCK is the same value on Linux
    ErrnoRow{EBUSY, 70, 70, 57},
    ErrnoRow{ENOLCK, 70, 70, 70},
    ErrnoRow{EDEADLK, 70, 70, 70},
    ErrnoRow{EROFS, 70, 70, 70},
    // No room: at creation no directory entry can be made; at a write the
    // disk is full. A device that is full has failed.
    ErrnoRow{ENOSPC, 67, 61, 57},
    ErrnoRow{EDQUOT, 67, 61, 57},
    ErrnoRow{EMLINK, 67, 67, 57},
    ErrnoRow{EFBIG, 61, 61, 57},
    // Hardware and medium.
    ErrnoRow{EIO, 57, 57, 57},
    ErrnoRow{ENOMEDIUM, 71, 71, 71},
    ErrnoRow{EMEDIUMTYPE, 72, 72, 72},
    ErrnoRow{ENXIO, 68, 68, 68},
    ErrnoRow{ENODEV, 68, 68, 68},
    ErrnoRow{ETIMEDOUT, 57, 57, 24},
    ErrnoRow{EPIPE, 57, 57, 57},
    ErrnoRow{ENOMEM, 7, 7, 7},
};

// Anything else: a refusal at opening is "Too many files", a failure while
// writing is a device failure.
constexpr int kOtherOpening = 67;
constexpr int kOtherWriting = 57;

int error_now(FileStage stage) {
  return file_error_number(errno, stage);
}

char fold(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool equal_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (fold(a[i]) != fold(b[i])) return false;
  return true;
}

std::string join(const std::string& directory, std::string_view name) {
  std::string path = directory;
  if (path.empty() || path.back() != '/') path += '/';
  path += name;
  return path;
}

std::string directory_of(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// Opens an existing file for writing, as it is (not cut).
int open_for_writing(const std::string& path, FileHandle& handle) {
  int descriptor;
  do {
    descriptor = open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
  } while (descriptor < 0 && errno == EINTR);
  if (descriptor < 0) return error_now(FileStage::opening);
  FileHandleAccess::adopt(handle, descriptor);
  return 0;
}

// The directory refuses to let the temporary take the file's name (a sticky
// directory and someone else's file, a file mounted over), though the file
// itself may be written.
bool rename_refused(int system_error) {
  return system_error == EPERM || system_error == EACCES || system_error == EBUSY;
}

// Writes `bytes` over the whole file and cuts it to their length. Room is
// taken first, so that a full disk or a size limit is found before the old
// content changes; a file system without that call just goes on.
int rewrite(int descriptor, std::string_view bytes) {
  auto size = static_cast<off_t>(bytes.size());
  if (size > 0) {
    int taken;
    do {
      taken = fallocate(descriptor, 0, 0, size);
    } while (taken != 0 && errno == EINTR);
    if (taken != 0 && errno != EOPNOTSUPP && errno != ENOSYS)
      return error_now(FileStage::disk_writing);
  }
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t written =
        pwrite(descriptor, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
    if (written < 0) {
      if (errno == EINTR) continue;
      return error_now(FileStage::disk_writing);
    }
    if (written == 0) return file_error_number(ENOSPC, FileStage::disk_writing);
    done += static_cast<std::size_t>(written);
  }
  if (ftruncate(descriptor, size) != 0) return error_now(FileStage::disk_writing);
  if (fsync(descriptor) != 0 && errno != EINVAL) return error_now(FileStage::disk_writing);
  return 0;
}

// The whole content of a finished temporary file.
int read_temporary(const std::string& temporary_path, std::string& bytes) {
  // It has the permission bits of the file it was to replace, which need not
  // let its owner read it.
  chmod(temporary_path.c_str(), S_IRUSR | S_IWUSR);
  int descriptor = open(temporary_path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (descriptor < 0) return error_now(FileStage::disk_writing);
  FileHandle handle;
  FileHandleAccess::adopt(handle, descriptor);
  char block[4096];
  for (;;) {
    ssize_t got = read(descriptor, block, sizeof block);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return error_now(FileStage::disk_writing);
    if (got == 0) return 0;
    try {
      bytes.append(block, static_cast<std::size_t>(got));
    } catch (const std::bad_alloc&) {
      return file_error_number(ENOMEM, FileStage::disk_writing);
    }
  }
}

// Where the temporary may not take the file's name: its bytes written over
// the file where it stands.
int rewrite_from_temporary(const std::string& temporary_path, const std::string& target) {
  std::string bytes;
  int error = read_temporary(temporary_path, bytes);
  if (error != 0) return error;
  FileHandle handle;
  error = open_for_writing(target, handle);
  if (error != 0) return error;
  return rewrite_in_place(handle, bytes);
}

}  // namespace

int file_error_number(int system_error, FileStage stage) {
  for (const ErrnoRow& row : kErrnoTable) {
    if (row.system_error != system_error) continue;
    switch (stage) {
      case FileStage::opening:
        return row.opening;
      case FileStage::disk_writing:
        return row.disk_writing;
      case FileStage::device_writing:
        return row.device_writing;
    }
  }
  return stage == FileStage::opening ? kOtherOpening : kOtherWriting;
}

std::optional<std::string> working_directory() {
  std::vector<char> buffer(256);
  for (;;) {
    if (getcwd(buffer.data(), buffer.size()) != nullptr) return std::string(buffer.data());
    if (errno != ERANGE) return std::nullopt;
    buffer.resize(buffer.size() * 2);
  }
}

std::size_t native_path_limit() {
  return PATH_MAX;
}

std::optional<std::string> find_entry_ignoring_case(const std::string& directory,
                                                    std::string_view name) {
  struct stat info;
  std::string exact = join(directory, name);
  if (lstat(exact.c_str(), &info) == 0) return std::string(name);
  DIR* listing = opendir(directory.c_str());
  if (listing == nullptr) return std::nullopt;
  std::optional<std::string> found;
  while (const dirent* entry = readdir(listing)) {
    std::string_view entry_name = entry->d_name;
    if (entry_name == "." || entry_name == "..") continue;
    if (equal_ignoring_case(entry_name, name) && (!found || entry_name < *found))
      found = std::string(entry_name);
  }
  closedir(listing);
  return found;
}

FileType file_type(const std::string& path, int* error) {
  if (error != nullptr) *error = 0;
  struct stat info;
  if (stat(path.c_str(), &info) != 0) {
    if (errno != ENOENT && error != nullptr) *error = error_now(FileStage::opening);
    return FileType::missing;
  }
  if (S_ISREG(info.st_mode)) return FileType::regular;
  if (S_ISDIR(info.st_mode)) return FileType::directory;
  if (S_ISCHR(info.st_mode)) return FileType::character_device;
  return FileType::other;
}

int resolve_link(const std::string& path, std::string& target) {
  std::string current = path;
  // The kernel's own limit on links followed in one lookup.
  for (int links = 0; links <= 40; ++links) {
    struct stat info;
    if (lstat(current.c_str(), &info) != 0) {
      if (errno != ENOENT) return error_now(FileStage::opening);
      target = current;
      return 0;
    }
    if (!S_ISLNK(info.st_mode)) {
      target = current;
      return 0;
    }
    std::vector<char> text(PATH_MAX);
    ssize_t length = readlink(current.c_str(), text.data(), text.size());
    if (length < 0) return error_now(FileStage::opening);
    if (static_cast<std::size_t>(length) >= text.size())
      return file_error_number(ENAMETOOLONG, FileStage::opening);
    std::string link(text.data(), static_cast<std::size_t>(length));
    current = link.front() == '/' ? link : join(directory_of(current), link);
  }
  return file_error_number(ELOOP, FileStage::opening);
}

int check_writable(const std::string& path) {
  // Flags 0: judged for the real user, as the file's owner would see it.
  if (faccessat(AT_FDCWD, path.c_str(), W_OK, 0) != 0) return error_now(FileStage::opening);
  return 0;
}

FileHandle::FileHandle(FileHandle&& other) noexcept : descriptor_(other.descriptor_) {
  other.descriptor_ = -1;
}

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept {
  if (this != &other) {
    if (descriptor_ >= 0) close(descriptor_);
    descriptor_ = other.descriptor_;
    other.descriptor_ = -1;
  }
  return *this;
}

FileHandle::~FileHandle() {
  if (descriptor_ >= 0) close(descriptor_);
}

int open_device(const std::string& path, FileHandle& handle) {
  return open_for_writing(path, handle);
}

int create_temporary(const std::string& directory, std::string_view stem, FileHandle& handle,
                     std::string& temporary_path) {
  static unsigned serial = 0;
  for (int attempt = 0; attempt < 1000; ++attempt) {
    char suffix[48];
    std::snprintf(suffix, sizeof suffix, ".%ld-%u.tmp", static_cast<long>(getpid()), serial++);
    std::string name = ".";
    name += stem;
    name += suffix;
    std::string path = join(directory, name);
    int descriptor = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
    if (descriptor >= 0) {
      FileHandleAccess::adopt(handle, descriptor);
      temporary_path = std::move(path);
      signals_note_temporary(temporary_path.c_str());
      return 0;
    }
    if (errno != EEXIST && errno != EINTR) return error_now(FileStage::opening);
  }
  return file_error_number(EEXIST, FileStage::opening);
}

int write_all(const FileHandle& handle, std::string_view bytes, FileStage stage) {
  int descriptor = FileHandleAccess::descriptor(handle);
  while (!bytes.empty()) {
    ssize_t written = write(descriptor, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return error_now(stage);
    }
    if (written == 0) return stage == FileStage::device_writing ? 57 : 61;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return 0;
}

int replace_with_temporary(FileHandle& handle, const std::string& temporary_path,
                           const std::string& target) {
  int descriptor = FileHandleAccess::descriptor(handle);
  // EINVAL: a file system that has nothing to synchronise.
  if (fsync(descriptor) != 0 && errno != EINVAL) {
    int error = error_now(FileStage::disk_writing);
    discard_temporary(handle, temporary_path);
    return error;
  }
  struct stat replaced;
  if (stat(target.c_str(), &replaced) == 0 && S_ISREG(replaced.st_mode)) {
    // The owner first: changing it clears set-id bits, which fchmod restores.
    // Only a privileged user may give the file away; otherwise the owner is
    // the user who saves, as for any file that user writes anew.
    if ((replaced.st_uid != geteuid() || replaced.st_gid != getegid()) &&
        fchown(descriptor, replaced.st_uid, replaced.st_gid) != 0) {
    }
    if (fchmod(descriptor, replaced.st_mode & 07777) != 0) {
      int error = error_now(FileStage::disk_writing);
      discard_temporary(handle, temporary_path);
      return error;
    }
  }
  // Linux releases the handle even when close reports an error.
  if (close(FileHandleAccess::release(handle)) != 0 && errno != EINTR) {
    int error = error_now(FileStage::disk_writing);
    unlink(temporary_path.c_str());
    signals_note_temporary(nullptr);
    return error;
  }
  if (rename(temporary_path.c_str(), target.c_str()) != 0) {
    int error = rename_refused(errno) ? rewrite_from_temporary(temporary_path, target)
                                      : error_now(FileStage::disk_writing);
    unlink(temporary_path.c_str());
    signals_note_temporary(nullptr);
    return error;
  }
  signals_note_temporary(nullptr);
  // The new name made durable too. The file is in place by now, so a failure
  // here cannot be reported as a failed save.
  int directory = open(directory_of(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (directory >= 0) {
    if (fsync(directory) != 0) {
    }
    close(directory);
  }
  return 0;
}

void discard_temporary(FileHandle& handle, const std::string& temporary_path) {
  handle = FileHandle();
  unlink(temporary_path.c_str());
  signals_note_temporary(nullptr);
}

int open_for_rewrite(const std::string& path, FileHandle& handle) {
  return open_for_writing(path, handle);
}

int rewrite_in_place(FileHandle& handle, std::string_view bytes) {
  int error;
  {
    TerminatingSignalsHeld held;
    error = rewrite(FileHandleAccess::descriptor(handle), bytes);
  }
  if (close(FileHandleAccess::release(handle)) != 0 && errno != EINTR && error == 0)
    error = error_now(FileStage::disk_writing);
  return error;
}

int close_handle(FileHandle& handle) {
  if (!handle.is_open()) return 0;
  if (close(FileHandleAccess::release(handle)) != 0 && errno != EINTR)
    return error_now(FileStage::device_writing);
  return 0;
}

}  // namespace kestrin::platform
