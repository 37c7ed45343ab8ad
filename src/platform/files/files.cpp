// SPDX-License-Identifier: MIT
// The file system calls behind the output file on Linux.
#include "platform/files/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>

#include "platform/base/descriptor_write.h"
#include "platform/base/retry.h"
#include "platform/files/directory_handle.h"
#include "platform/files/handle_access.h"
#include "platform/process/signals.h"

namespace kestrin::platform {

int HandleAccess::descriptor(const FileHandle& handle) {
  return handle.descriptor_;
}

void HandleAccess::adopt(FileHandle& handle, int descriptor) {
  handle = FileHandle();
  handle.descriptor_ = descriptor;
}

int HandleAccess::release(FileHandle& handle) {
  int descriptor = handle.descriptor_;
  handle.descriptor_ = -1;
  return descriptor;
}

FileResult file_refused(int system_error, FileStage stage) {
  return {error_number(system_error, stage), system_error};
}

FileResult file_refused_now(FileStage stage) {
  return file_refused(errno, stage);
}

std::string file_reason(const FileResult& result) {
  return std::strerror(result.system_error);
}

namespace {

// Opens an existing file of `directory` for writing, as it is (not cut).
FileResult open_for_writing(int directory, const std::string& name, FileHandle& handle) {
  int descriptor =
      retry_openat(directory, name.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW);
  if (descriptor < 0) return file_refused_now(FileStage::opening);
  HandleAccess::adopt(handle, descriptor);
  return {};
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
FileResult rewrite(int descriptor, std::string_view bytes) {
  auto size = static_cast<off_t>(bytes.size());
  if (size > 0) {
    int taken;
    do {
      taken = fallocate(descriptor, 0, 0, size);
    } while (taken != 0 && errno == EINTR);
    if (taken != 0 && errno != EOPNOTSUPP && errno != ENOSYS)
      return file_refused_now(FileStage::disk_writing);
  }
  DescriptorWrite end = write_fully_at(descriptor, bytes, 0);
  // A write that takes nothing is a full disk.
  if (!end.complete)
    return file_refused(end.error != 0 ? end.error : ENOSPC, FileStage::disk_writing);
  if (ftruncate(descriptor, size) != 0) return file_refused_now(FileStage::disk_writing);
  if (fsync(descriptor) != 0 && errno != EINVAL) return file_refused_now(FileStage::disk_writing);
  return {};
}

// The whole content of a finished temporary file.
FileResult read_temporary(int directory, const std::string& temporary_name, std::string& bytes) {
  int descriptor =
      retry_openat(directory, temporary_name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW);
  if (descriptor < 0) return file_refused_now(FileStage::disk_writing);
  FileHandle handle;
  HandleAccess::adopt(handle, descriptor);
  char block[4096];
  for (;;) {
    ssize_t got = retry_read(descriptor, block, sizeof block);
    if (got < 0) return file_refused_now(FileStage::disk_writing);
    if (got == 0) return {};
    try {
      bytes.append(block, static_cast<std::size_t>(got));
    } catch (const std::bad_alloc&) {
      return file_refused(ENOMEM, FileStage::disk_writing);
    }
  }
}

// Where the temporary may not take the file's name: its bytes written over
// the file where it stands.
FileResult rewrite_from_temporary(int directory, const std::string& temporary_name,
                                  const std::string& name) {
  std::string bytes;
  FileResult result = read_temporary(directory, temporary_name, bytes);
  if (result.failed()) return result;
  FileHandle handle;
  result = open_for_writing(directory, name, handle);
  if (result.failed()) return result;
  return rewrite_in_place(handle, bytes);
}

FileType type_of(const struct stat& info) {
  if (S_ISREG(info.st_mode)) return FileType::regular;
  if (S_ISDIR(info.st_mode)) return FileType::directory;
  if (S_ISCHR(info.st_mode)) return FileType::character_device;
  return FileType::other;
}

}  // namespace

FileType file_type(const std::string& path, FileResult* error) {
  if (error != nullptr) *error = {};
  struct stat info;
  if (stat(path.c_str(), &info) != 0) {
    if (errno != ENOENT && error != nullptr) *error = file_refused_now(FileStage::opening);
    return FileType::missing;
  }
  return type_of(info);
}

FileType file_type_at(const DirectoryHandle& directory, const std::string& name,
                      FileResult* error) {
  if (error != nullptr) *error = {};
  struct stat info;
  if (fstatat(HandleAccess::descriptor(directory), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno != ENOENT && error != nullptr) *error = file_refused_now(FileStage::opening);
    return FileType::missing;
  }
  return type_of(info);
}

FileResult check_writable_at(const DirectoryHandle& directory, const std::string& name) {
  // Flags 0: judged for the real user, as the file's owner would see it.
  if (faccessat(HandleAccess::descriptor(directory), name.c_str(), W_OK, 0) != 0)
    return file_refused_now(FileStage::opening);
  return {};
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

FileResult open_device(const std::string& path, FileHandle& handle) {
  int descriptor = retry_open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
  if (descriptor < 0) return file_refused_now(FileStage::opening);
  HandleAccess::adopt(handle, descriptor);
  return {};
}

FileResult open_device_at(const DirectoryHandle& directory, const std::string& name,
                          FileHandle& handle) {
  return open_for_writing(HandleAccess::descriptor(directory), name, handle);
}

FileResult create_temporary(const DirectoryHandle& directory, std::string_view stem,
                            FileHandle& handle, std::string& temporary_name) {
  static unsigned serial = 0;
  int at = HandleAccess::descriptor(directory);
  for (int attempt = 0; attempt < 1000; ++attempt) {
    char suffix[48];
    std::snprintf(suffix, sizeof suffix, ".%ld-%u.tmp", static_cast<long>(getpid()), serial++);
    std::string name = ".";
    name += stem;
    name += suffix;
    // A signal between the open and the note would leave the file behind.
    TerminatingSignalsHeld held;
    int descriptor = retry_openat(
        at, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW, 0666);
    if (descriptor >= 0) {
      raise_test_signal_at_temporary();
      HandleAccess::adopt(handle, descriptor);
      temporary_name = std::move(name);
      signals_note_temporary(at, temporary_name.c_str());
      return {};
    }
    if (errno != EEXIST) return file_refused_now(FileStage::opening);
  }
  return file_refused(EEXIST, FileStage::opening);
}

FileResult write_all(const FileHandle& handle, std::string_view bytes, FileStage stage) {
  DescriptorWrite end = write_fully(HandleAccess::descriptor(handle), bytes);
  if (end.complete) return {};
  if (end.error != 0) return file_refused(end.error, stage);
  // A write that takes nothing: a full disk, or a device that failed.
  return file_refused(stage == FileStage::device_writing ? EIO : ENOSPC, stage);
}

FileResult replace_with_temporary(FileHandle& handle, const DirectoryHandle& directory,
                                  const std::string& temporary_name, const std::string& name) {
  int descriptor = HandleAccess::descriptor(handle);
  int at = HandleAccess::descriptor(directory);
  // EINVAL: a file system that has nothing to synchronise.
  if (fsync(descriptor) != 0 && errno != EINVAL) {
    FileResult error = file_refused_now(FileStage::disk_writing);
    discard_temporary(handle, directory, temporary_name);
    return error;
  }
  struct stat replaced;
  if (fstatat(at, name.c_str(), &replaced, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(replaced.st_mode)) {
    // The owner first: changing it clears set-id bits, which fchmod restores.
    // Only a privileged user may give the file away; otherwise the owner is
    // the user who saves, as for any file that user writes anew, so a refusal
    // is no failure.
    if (replaced.st_uid != geteuid() || replaced.st_gid != getegid()) {
      [[maybe_unused]] int refused = fchown(descriptor, replaced.st_uid, replaced.st_gid);
    }
    if (fchmod(descriptor, replaced.st_mode & 07777) != 0) {
      FileResult error = file_refused_now(FileStage::disk_writing);
      discard_temporary(handle, directory, temporary_name);
      return error;
    }
  }
  // Linux releases the handle even when close reports an error.
  if (close(HandleAccess::release(handle)) != 0 && errno != EINTR) {
    FileResult error = file_refused_now(FileStage::disk_writing);
    discard_temporary(handle, directory, temporary_name);
    return error;
  }
  if (renameat(at, temporary_name.c_str(), at, name.c_str()) != 0) {
    FileResult error;
    if (rename_refused(errno)) {
      // It has the permission bits of the file it was to replace, which need
      // not let its owner read it.
      [[maybe_unused]] int refused = fchmodat(at, temporary_name.c_str(), S_IRUSR | S_IWUSR, 0);
      error = rewrite_from_temporary(at, temporary_name, name);
    } else {
      error = file_refused_now(FileStage::disk_writing);
    }
    discard_temporary(handle, directory, temporary_name);
    return error;
  }
  signals_note_temporary(-1, nullptr);
  // The new name made durable too. The file is in place by now, so a failure
  // here cannot be reported as a failed save.
  int listing = retry_openat(at, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listing >= 0) {
    [[maybe_unused]] int failed = fsync(listing);
    close(listing);
  }
  return {};
}

void discard_temporary(FileHandle& handle, const DirectoryHandle& directory,
                       const std::string& temporary_name) {
  handle = FileHandle();
  unlinkat(HandleAccess::descriptor(directory), temporary_name.c_str(), 0);
  signals_note_temporary(-1, nullptr);
}

FileResult open_for_rewrite(const DirectoryHandle& directory, const std::string& name,
                            FileHandle& handle) {
  return open_for_writing(HandleAccess::descriptor(directory), name, handle);
}

FileResult rewrite_in_place(FileHandle& handle, std::string_view bytes) {
  FileResult result;
  {
    TerminatingSignalsHeld held;
    result = rewrite(HandleAccess::descriptor(handle), bytes);
  }
  if (close(HandleAccess::release(handle)) != 0 && errno != EINTR && !result.failed())
    result = file_refused_now(FileStage::disk_writing);
  return result;
}

FileResult close_handle(FileHandle& handle) {
  if (!handle.is_open()) return {};
  if (close(HandleAccess::release(handle)) != 0 && errno != EINTR)
    return file_refused_now(FileStage::device_writing);
  return {};
}

}  // namespace kestrin::platform
