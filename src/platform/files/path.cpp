// SPDX-License-Identifier: MIT
#include "platform/files/path.h"

namespace kestrin::platform {

// Joins and splits paths as text alone, without asking the file system. "/a" splits into "/" and
// "a", while "a/b/" gives "a/b" and an empty name.
std::string join_path(const std::string& directory, std::string_view name) {
  std::string path = directory;
  if (path.empty() || path.back() != '/') path += '/';
  path += name;
  return path;
}

PathParts split_path(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {".", path};
  return {slash == 0 ? std::string("/") : path.substr(0, slash), path.substr(slash + 1)};
}

}  // namespace kestrin::platform
