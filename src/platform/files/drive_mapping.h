// SPDX-License-Identifier: MIT
// Drive C on Linux. The drive is the file system from its root `/`; its
// current directory is the process's working directory; a typed component
// that does not exist as typed is the existing entry that differs only in
// letter case; the system's devices NUL and CON, found in every directory,
// are the null device and standard output.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/error_number.h"

namespace kestrin::platform {

// The one drive there is.
inline constexpr char kDriveLetter = 'C';

// The current directory of the drive: the working directory's components
// from the root; nullopt when it cannot be had (removed, unreadable).
std::optional<std::vector<std::string>> current_directory();

// A completed name as the drive holds it: its components from the root, the
// first `inherited` of them taken from the current directory as they are, the
// rest typed (upper case, a name without extension ending in "."); with
// `trailing_separator` it ended in a separator.
struct DrivePath {
  std::vector<std::string> components;
  std::size_t inherited;
  bool trailing_separator;
};

enum class NameTarget : std::uint8_t { file, null_device, standard_output };

// What a completed name is here: a native path, or one of the two devices.
struct MappedName {
  NameTarget target;
  std::string native;  // the native path (for the null device its device file)
};

// Maps a completed name. The devices exist only in a directory that does:
// elsewhere their name is a missing path. A native path the system cannot
// take is a bad file name.
ErrorNumber map_name(const DrivePath& path, MappedName& mapped);

}  // namespace kestrin::platform
