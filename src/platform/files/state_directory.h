// SPDX-License-Identifier: MIT
// The program's own directory for state kept between runs, outside the
// current directory: $XDG_STATE_HOME/kestrin, or ~/.local/state/kestrin. It
// is used only when it is the user's own: after it is opened (never through
// a link) it must be a directory owned by the user that no group or other
// user may write; else nothing is kept there. HOME itself is never made,
// only what lies below it.
#pragma once

#include <string>

#include "platform/files/directory_walk.h"

namespace kestrin::platform {

// The directory, opened once for the run and made (0700) when missing;
// nullptr when there is none to use.
const DirectoryHandle* state_directory();

// Its host path, as the messages show it ("" before it is opened).
const std::string& state_directory_path();

// The name of `path` in the state directory when `path` is a regular file
// directly in it (the directory found by identity, not by name), else "".
std::string name_in_state_directory(const std::string& path);

}  // namespace kestrin::platform
