// SPDX-License-Identifier: MIT
// The one table that turns a system error into the program's error number.
// Nothing above this floor sees errno.
#pragma once

#include <cstdint>

#include "platform/base/error_number.h"

namespace kestrin::platform {

// The same system error means different things when a name is being opened,
// when a disk file is written or closed, and when a device is written.
enum class FileStage : std::uint8_t { opening, disk_writing, device_writing };

ErrorNumber error_number(int system_error, FileStage stage);

// The error number of errno as it stands.
ErrorNumber error_number_now(FileStage stage);

}  // namespace kestrin::platform
