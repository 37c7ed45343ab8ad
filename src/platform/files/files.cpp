// SPDX-License-Identifier: MIT
// The file system calls behind the output file on Linux.
#include "platform/files/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <new>
#include <vector>

#include "platform/base/descriptor_write.h"
#include "platform/base/retry.h"
#include "platform/files/path.h"
#include "platform/process/signals.h"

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

// Opens an existing file for writing, as it is (not cut).
ErrorNumber open_for_writing(const std::string& path, FileHandle& handle) {
  int descriptor = retry_open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
  if (descriptor < 0) return error_number_now(FileStage::opening);
  FileHandleAccess::adopt(handle, descriptor);
  return kNoError;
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
ErrorNumber rewrite(int descriptor, std::string_view bytes) {
  auto size = static_cast<off_t>(bytes.size());
  if (size > 0) {
    int taken;
    do {
      taken = fallocate(descriptor, 0, 0, size);
    } while (taken != 0 && errno == EINTR);
    if (taken != 0 && errno != EOPNOTSUPP && errno != ENOSYS)
      return error_number_now(FileStage::disk_writing);
  }
  DescriptorWrite end = write_fully_at(descriptor, bytes, 0);
  // A write that takes nothing is a full disk.
  if (!end.complete)
    return error_number(end.error != 0 ? end.error : ENOSPC, FileStage::disk_writing);
  if (ftruncate(descriptor, size) != 0) return error_number_now(FileStage::disk_writing);
  if (fsync(descriptor) != 0 && errno != EINVAL) return error_number_now(FileStage::disk_writing);
  return kNoError;
}

// The whole content of a finished temporary file.
ErrorNumber read_temporary(const std::string& temporary_path, std::string& bytes) {
  // It has the permission bits of the file it was to replace, which need not
  // let its owner read it.
  chmod(temporary_path.c_str(), S_IRUSR | S_IWUSR);
  int descriptor = retry_open(temporary_path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (descriptor < 0) return error_number_now(FileStage::disk_writing);
  FileHandle handle;
  FileHandleAccess::adopt(handle, descriptor);
  char block[4096];
  for (;;) {
    ssize_t got = retry_read(descriptor, block, sizeof block);
    if (got < 0) return error_number_now(FileStage::disk_writing);
    if (got == 0) return kNoError;
    try {
      bytes.append(block, static_cast<std::size_t>(got));
    } catch (const std::bad_alloc&) {
      return error_number(ENOMEM, FileStage::disk_writing);
    }
  }
}

// Where the temporary may not take the file's name: its bytes written over
// the file where it stands.
ErrorNumber rewrite_from_temporary(const std::string& temporary_path, const std::string& target) {
  std::string bytes;
  ErrorNumber error = read_temporary(temporary_path, bytes);
  if (error != kNoError) return error;
  FileHandle handle;
  error = open_for_writing(target, handle);
  if (error != kNoError) return error;
  return rewrite_in_place(handle, bytes);
}

}  // namespace

FileType file_type(const std::string& path, ErrorNumber* error) {
  if (error != nullptr) *error = kNoError;
  struct stat info;
  if (stat(path.c_str(), &info) != 0) {
    if (errno != ENOENT && error != nullptr) *error = error_number_now(FileStage::opening);
    return FileType::missing;
  }
  if (S_ISREG(info.st_mode)) return FileType::regular;
  if (S_ISDIR(info.st_mode)) return FileType::directory;
  if (S_ISCHR(info.st_mode)) return FileType::character_device;
  return FileType::other;
}

ErrorNumber resolve_link(const std::string& path, std::string& target) {
  std::string current = path;
  // The kernel's own limit on links followed in one lookup.
  for (int links = 0; links <= 40; ++links) {
    struct stat info;
    if (lstat(current.c_str(), &info) != 0) {
      if (errno != ENOENT) return error_number_now(FileStage::opening);
      target = current;
      return kNoError;
    }
    if (!S_ISLNK(info.st_mode)) {
      target = current;
      return kNoError;
    }
    std::vector<char> text(PATH_MAX);
    ssize_t length = readlink(current.c_str(), text.data(), text.size());
    if (length < 0) return error_number_now(FileStage::opening);
    if (static_cast<std::size_t>(length) >= text.size())
      return error_number(ENAMETOOLONG, FileStage::opening);
    std::string link(text.data(), static_cast<std::size_t>(length));
    current = link.front() == '/' ? link : join_path(split_path(current).directory, link);
  }
  return error_number(ELOOP, FileStage::opening);
}

ErrorNumber check_writable(const std::string& path) {
  // Flags 0: judged for the real user, as the file's owner would see it.
  if (faccessat(AT_FDCWD, path.c_str(), W_OK, 0) != 0) return error_number_now(FileStage::opening);
  return kNoError;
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

ErrorNumber open_device(const std::string& path, FileHandle& handle) {
  return open_for_writing(path, handle);
}

ErrorNumber create_temporary(const std::string& directory, std::string_view stem,
                             FileHandle& handle, std::string& temporary_path) {
  static unsigned serial = 0;
  for (int attempt = 0; attempt < 1000; ++attempt) {
    char suffix[48];
    std::snprintf(suffix, sizeof suffix, ".%ld-%u.tmp", static_cast<long>(getpid()), serial++);
    std::string name = ".";
    name += stem;
    name += suffix;
    std::string path = join_path(directory, name);
    int descriptor =
        retry_open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
    if (descriptor >= 0) {
      FileHandleAccess::adopt(handle, descriptor);
      temporary_path = std::move(path);
      signals_note_temporary(temporary_path.c_str());
      return kNoError;
    }
    if (errno != EEXIST) return error_number_now(FileStage::opening);
  }
  return error_number(EEXIST, FileStage::opening);
}

ErrorNumber write_all(const FileHandle& handle, std::string_view bytes, FileStage stage) {
  DescriptorWrite end = write_fully(FileHandleAccess::descriptor(handle), bytes);
  if (end.complete) return kNoError;
  if (end.error != 0) return error_number(end.error, stage);
  return stage == FileStage::device_writing ? kDeviceIoError : kDiskFull;
}

ErrorNumber replace_with_temporary(FileHandle& handle, const std::string& temporary_path,
                                   const std::string& target) {
  int descriptor = FileHandleAccess::descriptor(handle);
  // EINVAL: a file system that has nothing to synchronise.
  if (fsync(descriptor) != 0 && errno != EINVAL) {
    ErrorNumber error = error_number_now(FileStage::disk_writing);
    discard_temporary(handle, temporary_path);
    return error;
  }
  struct stat replaced;
  if (stat(target.c_str(), &replaced) == 0 && S_ISREG(replaced.st_mode)) {
    // The owner first: changing it clears set-id bits, which fchmod restores.
    // Only a privileged user may give the file away; otherwise the owner is
    // the user who saves, as for any file that user writes anew, so a refusal
    // is no failure.
    if (replaced.st_uid != geteuid() || replaced.st_gid != getegid()) {
      [[maybe_unused]] int refused = fchown(descriptor, replaced.st_uid, replaced.st_gid);
    }
    if (fchmod(descriptor, replaced.st_mode & 07777) != 0) {
      ErrorNumber error = error_number_now(FileStage::disk_writing);
      discard_temporary(handle, temporary_path);
      return error;
    }
  }
  // Linux releases the handle even when close reports an error.
  if (close(FileHandleAccess::release(handle)) != 0 && errno != EINTR) {
    ErrorNumber error = error_number_now(FileStage::disk_writing);
    unlink(temporary_path.c_str());
    signals_note_temporary(nullptr);
    return error;
  }
  if (rename(temporary_path.c_str(), target.c_str()) != 0) {
    ErrorNumber error = rename_refused(errno) ? rewrite_from_temporary(temporary_path, target)
                                              : error_number_now(FileStage::disk_writing);
    unlink(temporary_path.c_str());
    signals_note_temporary(nullptr);
    return error;
  }
  signals_note_temporary(nullptr);
  // The new name made durable too. The file is in place by now, so a failure
  // here cannot be reported as a failed save.
  int directory =
      retry_open(split_path(target).directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (directory >= 0) {
    [[maybe_unused]] int failed = fsync(directory);
    close(directory);
  }
  return kNoError;
}

void discard_temporary(FileHandle& handle, const std::string& temporary_path) {
  handle = FileHandle();
  unlink(temporary_path.c_str());
  signals_note_temporary(nullptr);
}

ErrorNumber open_for_rewrite(const std::string& path, FileHandle& handle) {
  return open_for_writing(path, handle);
}

ErrorNumber rewrite_in_place(FileHandle& handle, std::string_view bytes) {
  ErrorNumber error;
  {
    TerminatingSignalsHeld held;
    error = rewrite(FileHandleAccess::descriptor(handle), bytes);
  }
  if (close(FileHandleAccess::release(handle)) != 0 && errno != EINTR && error == kNoError)
    error = error_number_now(FileStage::disk_writing);
  return error;
}

ErrorNumber close_handle(FileHandle& handle) {
  if (!handle.is_open()) return kNoError;
  if (close(FileHandleAccess::release(handle)) != 0 && errno != EINTR)
    return error_number_now(FileStage::device_writing);
  return kNoError;
}

}  // namespace kestrin::platform
