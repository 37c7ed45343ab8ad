// SPDX-License-Identifier: MIT
// The errno table. Columns: opening a name (resolving, checking, creating),
// writing or closing a disk file (write, fsync, close, rename), writing a
// device.
#include "platform/base/errno_table.h"

#include <array>
#include <cerrno>

namespace kestrin::platform {
namespace {

struct ErrnoRow {
  int system_error;
  ErrorNumber opening;
  ErrorNumber disk_writing;
  ErrorNumber device_writing;
};

constexpr std::array kErrnoTable = {
    // A missing or non-directory path component: the path is not there.
    ErrnoRow{ENOENT, kPathNotFound, kPathNotFound, kDeviceIoError},
    ErrnoRow{ENOTDIR, kPathNotFound, kPathNotFound, kDeviceIoError},
    ErrnoRow{ELOOP, kPathNotFound, kPathNotFound, kDeviceIoError},
    ErrnoRow{ENAMETOOLONG, kBadFileName, kBadFileName, kDeviceIoError},
    // Out of handles.
    ErrnoRow{EMFILE, kTooManyFiles, kTooManyFiles, kTooManyFiles},
    ErrnoRow{ENFILE, kTooManyFiles, kTooManyFiles, kTooManyFiles},
    // Refused access: a read-only file, a directory of that name.
    ErrnoRow{EACCES, kPathFileAccessError, kPathFileAccessError, kDeviceIoError},
    ErrnoRow{EPERM, kPathFileAccessError, kPathFileAccessError, kDeviceIoError},
    ErrnoRow{EISDIR, kPathFileAccessError, kPathFileAccessError, kDeviceIoError},
    // Sharing conflicts (a running program's file, a busy device, a device
    // that would block), and a write-protected medium.
    ErrnoRow{ETXTBSY, kPermissionDenied, kPermissionDenied, kPermissionDenied},
    ErrnoRow{EAGAIN, kPermissionDenied, kPermissionDenied, kDeviceTimeout},  // = EWOULDBLOCK
    ErrnoRow{EBUSY, kPermissionDenied, kPermissionDenied, kDeviceIoError},
    ErrnoRow{EROFS, kPermissionDenied, kPermissionDenied, kPermissionDenied},
    // No room: at creation no directory entry can be made; at a write the
    // disk is full. A device that is full has failed.
    ErrnoRow{ENOSPC, kTooManyFiles, kDiskFull, kDeviceIoError},
    ErrnoRow{EDQUOT, kTooManyFiles, kDiskFull, kDeviceIoError},
    ErrnoRow{EFBIG, kDiskFull, kDiskFull, kDeviceIoError},
    // Hardware and medium.
    ErrnoRow{EIO, kDeviceIoError, kDeviceIoError, kDeviceIoError},
    ErrnoRow{ENOMEDIUM, kDiskNotReady, kDiskNotReady, kDiskNotReady},
    ErrnoRow{EMEDIUMTYPE, kDiskMediaError, kDiskMediaError, kDiskMediaError},
    ErrnoRow{ENXIO, kDeviceUnavailable, kDeviceUnavailable, kDeviceUnavailable},
    ErrnoRow{ENODEV, kDeviceUnavailable, kDeviceUnavailable, kDeviceUnavailable},
    ErrnoRow{ETIMEDOUT, kDeviceIoError, kDeviceIoError, kDeviceTimeout},
    ErrnoRow{EPIPE, kDeviceIoError, kDeviceIoError, kDeviceIoError},
    ErrnoRow{ENOMEM, kOutOfMemory, kOutOfMemory, kOutOfMemory},
};

}  // namespace

ErrorNumber error_number(int system_error, FileStage stage) {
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
  // Anything else: a refusal at opening is "Too many files", a failure while
  // writing is a device failure.
  return stage == FileStage::opening ? kTooManyFiles : kDeviceIoError;
}

ErrorNumber error_number_now(FileStage stage) {
  return error_number(errno, stage);
}

}  // namespace kestrin::platform
