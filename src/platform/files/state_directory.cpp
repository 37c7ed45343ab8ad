// SPDX-License-Identifier: MIT
#include "platform/files/state_directory.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <utility>

#include "platform/base/retry.h"
#include "platform/files/path.h"

namespace kestrin::platform {
namespace {

bool is_absolute(const char* path) {
  return path != nullptr && path[0] == '/';
}

// Makes `path` and the missing directories above it, each 0700.
bool make_directories(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
  if (errno != ENOENT) return false;
  std::string parent = split_path(path).directory;
  if (parent != path && !make_directories(parent)) return false;
  return mkdir(path.c_str(), 0700) == 0 || errno == EEXIST;
}

}  // namespace

std::string made_state_directory() {
  // A relative XDG_STATE_HOME is to be ignored, as an unset one is.
  const char* state = std::getenv("XDG_STATE_HOME");
  std::string base;
  if (is_absolute(state)) {
    base = state;
  } else {
    const char* home = std::getenv("HOME");
    if (!is_absolute(home)) return "";
    base = join_path(home, ".local/state");
  }
  std::string directory = join_path(base, "kestrin");
  if (!make_directories(directory)) return "";
  if (access(directory.c_str(), W_OK | X_OK) != 0) return "";
  return directory;
}

bool create_private_file(const std::string& path) {
  int handle = retry_open(path.c_str(),
                          O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW, 0600);
  if (handle < 0) return false;
  close(handle);
  return true;
}

bool is_file_in(const std::string& path, const std::string& directory) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  // The same directory by identity, not by a resolved name: resolving walks
  // every link of the path and can fail where the directory itself is fine.
  struct stat found;
  struct stat wanted;
  return stat(split_path(path).directory.c_str(), &found) == 0 &&
         stat(directory.c_str(), &wanted) == 0 && found.st_dev == wanted.st_dev &&
         found.st_ino == wanted.st_ino;
}

void remove_file(const std::string& path) {
  unlink(path.c_str());
}

std::vector<std::string> files_newest_first(const std::string& directory, std::string_view suffix) {
  std::vector<std::pair<timespec, std::string>> found;
  DIR* listing = opendir(directory.c_str());
  if (listing == nullptr) return {};
  while (dirent* entry = readdir(listing)) {
    std::string_view name = entry->d_name;
    if (name.size() <= suffix.size() || !name.ends_with(suffix)) continue;
    std::string path = join_path(directory, name);
    struct stat st;
    if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    found.emplace_back(st.st_mtim, std::move(path));
  }
  closedir(listing);
  std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
    if (a.first.tv_sec != b.first.tv_sec) return a.first.tv_sec > b.first.tv_sec;
    if (a.first.tv_nsec != b.first.tv_nsec) return a.first.tv_nsec > b.first.tv_nsec;
    return a.second > b.second;
  });
  std::vector<std::string> paths;
  paths.reserve(found.size());
  for (auto& [time, path] : found) paths.push_back(std::move(path));
  return paths;
}

std::string local_time_stamp() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
  return text;
}

}  // namespace kestrin::platform
