// SPDX-License-Identifier: MIT
// Drive C on the Linux file system.
#include "platform/files/drive_mapping.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <string_view>

#include "platform/base/ascii.h"
#include "platform/files/files.h"
#include "platform/files/path.h"

namespace kestrin::platform {
namespace {

bool equal_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (ascii_upper(a[i]) != ascii_upper(b[i])) return false;
  return true;
}

// The name of an entry of `directory`: `name` itself when it exists as typed,
// else the first (in byte order) entry equal to it ignoring ASCII letter
// case, else `name` (a new entry keeps the typed name). A directory that
// cannot be listed has none.
std::string entry_ignoring_case(const std::string& directory, const std::string& name) {
  struct stat info;
  if (lstat(join_path(directory, name).c_str(), &info) == 0) return name;
  DIR* listing = opendir(directory.c_str());
  if (listing == nullptr) return name;
  std::optional<std::string> found;
  while (const dirent* entry = readdir(listing)) {
    std::string_view entry_name = entry->d_name;
    if (entry_name == "." || entry_name == "..") continue;
    if (equal_ignoring_case(entry_name, name) && (!found || entry_name < *found))
      found = std::string(entry_name);
  }
  closedir(listing);
  return found ? *found : name;
}

// The native path of the components [0, count): inherited ones as they are,
// typed ones looked up ignoring case, without the "." of a name that has no
// extension.
std::string native_path(const DrivePath& path, std::size_t count) {
  std::string native = "/";
  for (std::size_t i = 0; i < count; ++i) {
    std::string part = path.components[i];
    if (i >= path.inherited) {
      if (part.back() == '.') part.pop_back();
      part = entry_ignoring_case(native, part);
    }
    native = join_path(native, part);
  }
  return native;
}

// NUL and CON, with any extension, as the last typed component.
NameTarget device_named(const DrivePath& path) {
  if (path.trailing_separator || path.components.size() <= path.inherited) return NameTarget::file;
  std::string_view text = path.components.back();
  text = text.substr(0, text.find('.'));
  if (text == "NUL") return NameTarget::null_device;
  if (text == "CON") return NameTarget::standard_output;
  return NameTarget::file;
}

}  // namespace

std::optional<std::vector<std::string>> current_directory() {
  std::vector<char> buffer(256);
  while (getcwd(buffer.data(), buffer.size()) == nullptr) {
    if (errno != ERANGE) return std::nullopt;
    buffer.resize(buffer.size() * 2);
  }
  std::vector<std::string> components;
  std::string_view rest = buffer.data();
  while (!rest.empty()) {
    std::size_t slash = rest.find('/');
    std::string_view part = rest.substr(0, slash);
    if (!part.empty()) components.emplace_back(part);
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
  }
  return components;
}

ErrorNumber map_name(const DrivePath& path, MappedName& mapped) {
  mapped.target = device_named(path);
  if (mapped.target != NameTarget::file) {
    std::string directory = native_path(path, path.components.size() - 1);
    ErrorNumber error = kNoError;
    if (file_type(directory, &error) != FileType::directory)
      return error != kNoError ? error : kPathNotFound;
    mapped.native = mapped.target == NameTarget::null_device ? "/dev/null" : "";
    return kNoError;
  }
  mapped.native = native_path(path, path.components.size());
  if (path.trailing_separator && mapped.native.back() != '/') mapped.native += '/';
  // PATH_MAX counts the terminating zero.
  if (mapped.native.size() + 1 > PATH_MAX) return kBadFileName;
  return kNoError;
}

}  // namespace kestrin::platform
