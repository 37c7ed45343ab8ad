// SPDX-License-Identifier: MIT
#include "platform/files/state_directory.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/files/handle_access.h"
#include "platform/files/path.h"

namespace kestrin::platform {
namespace {

DirectoryHandle opened;
std::string opened_path;

bool is_absolute(const char* path) {
  return path != nullptr && path[0] == '/';
}

// The directory the program's own goes in: XDG_STATE_HOME (made when
// missing), else .local/state below an existing HOME. A relative
// XDG_STATE_HOME is to be ignored, as an unset one is.
FileResult open_base(DirectoryHandle& base, std::string& path) {
  if (const char* state = std::getenv("XDG_STATE_HOME"); is_absolute(state)) {
    path = state;
    return open_directory(path, true, base);
  }
  const char* home = std::getenv("HOME");
  if (!is_absolute(home)) return file_refused(ENOENT, FileStage::opening);
  DirectoryHandle home_directory;
  if (FileResult result = open_directory(home, false, home_directory); result.failed())
    return result;
  path = join_path(home, ".local/state");
  return open_directory_in(home_directory, ".local/state", true, base);
}

// A directory another user could plant files or links in is not the user's.
bool is_users_own(const DirectoryHandle& directory) {
  int descriptor = HandleAccess::descriptor(directory);
  struct stat info;
  return fstat(descriptor, &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == geteuid() &&
         (info.st_mode & (S_IWGRP | S_IWOTH)) == 0 &&
         faccessat(descriptor, ".", W_OK | X_OK, 0) == 0;
}

}  // namespace

const DirectoryHandle* state_directory() {
  if (opened.is_open()) return &opened;
  DirectoryHandle base;
  std::string base_path;
  if (open_base(base, base_path).failed()) return nullptr;
  DirectoryHandle directory;
  if (open_own_subdirectory(base, "kestrin", directory).failed() || !is_users_own(directory))
    return nullptr;
  opened = std::move(directory);
  opened_path = join_path(base_path, "kestrin");
  return &opened;
}

const std::string& state_directory_path() {
  return opened_path;
}

std::string name_in_state_directory(const std::string& path) {
  const DirectoryHandle* directory = state_directory();
  if (directory == nullptr) return "";
  struct stat file;
  if (lstat(path.c_str(), &file) != 0 || !S_ISREG(file.st_mode)) return "";
  // The same directory by identity, not by a resolved name: resolving walks
  // every link of the path and can fail where the directory itself is fine.
  PathParts parts = split_path(path);
  struct stat found;
  struct stat wanted;
  if (stat(parts.directory.c_str(), &found) != 0 ||
      fstat(HandleAccess::descriptor(*directory), &wanted) != 0 || found.st_dev != wanted.st_dev ||
      found.st_ino != wanted.st_ino)
    return "";
  return parts.name;
}

}  // namespace kestrin::platform
