// SPDX-License-Identifier: MIT
// The program's own directory for state kept between runs, outside the
// current directory: $XDG_STATE_HOME/kestrin, or ~/.local/state/kestrin.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kestrin::platform {

// The directory, made (0700, as are the parents made for it) when missing;
// "" when there is no home to put it in or it cannot be made or written.
std::string made_state_directory();

// Creates the new file `path` for the user alone (0600), empty; false when
// it exists already or cannot be made.
bool create_private_file(const std::string& path);

// Whether `path` is a regular file directly in `directory`.
bool is_file_in(const std::string& path, const std::string& directory);

// Removes the file `path`; a failure is ignored.
void remove_file(const std::string& path);

// The regular files in `directory` whose names end in `suffix`, newest
// first (by their last change); none when it cannot be read.
std::vector<std::string> files_newest_first(const std::string& directory, std::string_view suffix);

// The local time as "YYYYMMDD-HHMMSS".
std::string local_time_stamp();

}  // namespace kestrin::platform
