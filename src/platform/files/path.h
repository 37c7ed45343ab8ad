// SPDX-License-Identifier: MIT
// Host paths joined and split at their last '/'.
#pragma once

#include <string>
#include <string_view>

namespace kestrin::platform {

// `name` inside `directory`, with one '/' between them.
std::string join_path(const std::string& directory, std::string_view name);

struct PathParts {
  std::string directory;  // "." when the path has no '/', "/" for the root
  std::string name;       // after the last '/', all of a path without one
};
PathParts split_path(const std::string& path);

}  // namespace kestrin::platform
