// SPDX-License-Identifier: MIT
#include "platform/files/directory_walk.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <deque>
#include <string_view>
#include <vector>

#include "platform/base/retry.h"
#include "platform/files/handle_access.h"

namespace kestrin::platform {

namespace {

// The kernel's own limit on links followed in one lookup.
constexpr int kMostLinks = 40;

// A directory opened only to be walked from: O_PATH needs no read right, so
// a directory the user may enter but not list is walked as the kernel would.
constexpr int kWalkFlags = O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

std::deque<std::string> components_of(std::string_view path) {
  std::deque<std::string> parts;
  while (!path.empty()) {
    std::size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    if (!part.empty() && part != ".") parts.emplace_back(part);
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
  }
  return parts;
}

struct Walk {
  DirectoryHandle at;
  int links = 0;
};

bool shared_directory(const struct stat& directory) {
  return (directory.st_mode & S_ISVTX) != 0 && (directory.st_mode & S_IWOTH) != 0;
}

// The walk's start: the working directory, or for an absolute path the
// root's entry that comes first, opened by the kernel with its link
// followed. The root is never a directory of the sticky rule (checked), and
// this way no path goes through "/" itself, which under a user-mode emulator
// with a prefix is the prefix's root, whose entries are links back to the
// machine's. The first of `parts` is consumed when it was opened so.
FileResult start_at(bool absolute, std::deque<std::string>& parts, Walk& walk) {
  if (absolute && !parts.empty()) {
    struct stat root;
    if (stat("/", &root) == 0 && !shared_directory(root)) {
      std::string first = "/" + parts.front();
      int descriptor = retry_open(first.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
      if (descriptor >= 0) {
        HandleAccess::adopt(walk.at, descriptor);
        parts.pop_front();
        return {};
      }
    }
  }
  int descriptor = open(absolute ? "/" : ".", kWalkFlags);
  if (descriptor < 0) return file_refused_now(FileStage::opening);
  HandleAccess::adopt(walk.at, descriptor);
  return {};
}

// Whether the link `info` in the walk's directory may be followed: in a
// sticky world-writable directory, only the saver's and the owner's links.
bool may_follow(const Walk& walk, const struct stat& info) {
  struct stat directory;
  if (fstat(HandleAccess::descriptor(walk.at), &directory) != 0) return false;
  return !shared_directory(directory) || info.st_uid == geteuid() ||
         info.st_uid == directory.st_uid;
}

// The link `name` of the walk's directory, read: its components are what is
// walked next (from the root when it is absolute).
FileResult follow_link(Walk& walk, const std::string& name, const struct stat& info,
                       std::deque<std::string>& text_parts) {
  if (++walk.links > kMostLinks) return file_refused(ELOOP, FileStage::opening);
  if (!may_follow(walk, info)) return file_refused(EACCES, FileStage::opening);
  std::vector<char> text(PATH_MAX);
  ssize_t length =
      readlinkat(HandleAccess::descriptor(walk.at), name.c_str(), text.data(), text.size());
  if (length < 0) return file_refused_now(FileStage::opening);
  if (static_cast<std::size_t>(length) >= text.size())
    return file_refused(ENAMETOOLONG, FileStage::opening);
  std::string_view link(text.data(), static_cast<std::size_t>(length));
  text_parts = components_of(link);
  if (!link.empty() && link.front() == '/') return start_at(true, text_parts, walk);
  return {};
}

// Walks the directories `pending`, one after the other.
FileResult walk_directories(Walk& walk, std::deque<std::string>& pending, bool make_missing) {
  while (!pending.empty()) {
    std::string name = std::move(pending.front());
    pending.pop_front();
    int at = HandleAccess::descriptor(walk.at);
    struct stat info;
    if (fstatat(at, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno != ENOENT || !make_missing) return file_refused_now(FileStage::opening);
      if (mkdirat(at, name.c_str(), 0700) != 0 && errno != EEXIST)
        return file_refused_now(FileStage::opening);
      if (fstatat(at, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return file_refused_now(FileStage::opening);
    }
    if (S_ISLNK(info.st_mode)) {
      std::deque<std::string> text_parts;
      if (FileResult result = follow_link(walk, name, info, text_parts); result.failed())
        return result;
      pending.insert(pending.begin(), text_parts.begin(), text_parts.end());
      continue;
    }
    int next = retry_openat(at, name.c_str(), kWalkFlags);
    if (next < 0) return file_refused_now(FileStage::opening);
    HandleAccess::adopt(walk.at, next);
  }
  return {};
}

}  // namespace

FileResult open_parent_directory(const std::string& path, ParentDirectory& parent) {
  std::deque<std::string> pending = components_of(path);
  if (pending.empty()) return file_refused(EISDIR, FileStage::opening);
  std::string name = std::move(pending.back());
  pending.pop_back();
  Walk walk;
  if (FileResult result = start_at(!path.empty() && path.front() == '/', pending, walk);
      result.failed())
    return result;
  for (;;) {
    if (FileResult result = walk_directories(walk, pending, false); result.failed()) return result;
    struct stat info;
    if (fstatat(HandleAccess::descriptor(walk.at), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno != ENOENT) return file_refused_now(FileStage::opening);
      break;  // a new file
    }
    if (!S_ISLNK(info.st_mode)) break;
    // A link keeps pointing at the file it named: the walk goes on to it.
    if (FileResult result = follow_link(walk, name, info, pending); result.failed()) return result;
    if (pending.empty()) {
      name.assign(1, '.');  // a link to the root
      continue;
    }
    name = std::move(pending.back());
    pending.pop_back();
  }
  parent.directory = std::move(walk.at);
  parent.name = std::move(name);
  return {};
}

FileResult open_directory(const std::string& path, bool make_missing, DirectoryHandle& directory) {
  std::deque<std::string> pending = components_of(path);
  Walk walk;
  if (FileResult result = start_at(!path.empty() && path.front() == '/', pending, walk);
      result.failed())
    return result;
  if (FileResult result = walk_directories(walk, pending, make_missing); result.failed())
    return result;
  directory = std::move(walk.at);
  return {};
}

FileResult open_directory_in(const DirectoryHandle& start, const std::string& path,
                             bool make_missing, DirectoryHandle& directory) {
  std::deque<std::string> pending = components_of(path);
  Walk walk;
  int descriptor = fcntl(HandleAccess::descriptor(start), F_DUPFD_CLOEXEC, 0);
  if (descriptor < 0) return file_refused_now(FileStage::opening);
  HandleAccess::adopt(walk.at, descriptor);
  if (FileResult result = walk_directories(walk, pending, make_missing); result.failed())
    return result;
  directory = std::move(walk.at);
  return {};
}

FileResult open_own_subdirectory(const DirectoryHandle& directory, const std::string& name,
                                 DirectoryHandle& subdirectory) {
  int at = HandleAccess::descriptor(directory);
  if (mkdirat(at, name.c_str(), 0700) != 0 && errno != EEXIST)
    return file_refused_now(FileStage::opening);
  int descriptor = retry_openat(at, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (descriptor < 0) return file_refused_now(FileStage::opening);
  HandleAccess::adopt(subdirectory, descriptor);
  return {};
}

}  // namespace kestrin::platform
