// SPDX-License-Identifier: MIT
// The PC file name rules: a typed name and the drive's current directory
// in, the completed name "C:\DIR\NAME.EXT" out. Pure: the drive is given, so
// the rules touch nothing of the host.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/errors/run_error.h"

namespace kestrin {

// The drive a name is completed on: its letter, and its current directory as
// components from the root (nullopt when the host cannot report it).
struct CurrentDrive {
  char letter;
  std::optional<std::vector<std::string>> directory;
};

struct CompletedName {
  std::string path;  // the completed name, at most 129 characters in its typed part
  bool wildcard;     // it holds "*" or "?"
  // The same name as components from the root: the first `inherited` from
  // the current directory as they are, the rest typed.
  std::vector<std::string> components;
  std::size_t inherited;
  bool trailing_separator;  // it ended in "\" or "/"
};

// Raises 64 for a name the rules refuse, 68 for a drive other than the
// current one (the host has no other) and for a current directory that is
// needed but cannot be had.
CompletedName complete_file_name(std::string_view name, const CurrentDrive& drive,
                                 CallSite site = CallSite::current());

}  // namespace kestrin
