// SPDX-License-Identifier: MIT
// A path walked one component at a time from an open directory to the next,
// never by name from the root again: what is opened, made, renamed or
// removed afterwards is relative to the directory reached, so a directory
// renamed or replaced meanwhile cannot send it elsewhere. Every symbolic
// link on the way, a directory's as well as the last name's, is followed
// under one rule: in a sticky world-writable directory (such as /tmp) only a
// link owned by the saving user or by the directory's owner is followed;
// another's is refused (EACCES). The kernel applies that rule to the last
// link of a path only, and only where protected_symlinks is set.
#pragma once

#include <string>

#include "platform/files/directory_handle.h"
#include "platform/files/files.h"

namespace kestrin::platform {

// The directory that holds the last name of `path`, and that name (links
// followed until it is none or is missing). `path` is absolute or relative
// to the working directory and has a last name.
struct ParentDirectory {
  DirectoryHandle directory;
  std::string name;
};
FileResult open_parent_directory(const std::string& path, ParentDirectory& parent);

// The directory `path` itself; with `make_missing` its missing components
// are made (0700) on the way.
FileResult open_directory(const std::string& path, bool make_missing, DirectoryHandle& directory);

// The same for a relative `path` from `start`.
FileResult open_directory_in(const DirectoryHandle& start, const std::string& path,
                             bool make_missing, DirectoryHandle& directory);

// The directory `name` of `directory`, made (0700) when missing, opened
// without following a link and readable, as a directory of the program's own.
FileResult open_own_subdirectory(const DirectoryHandle& directory, const std::string& name,
                                 DirectoryHandle& subdirectory);

}  // namespace kestrin::platform
