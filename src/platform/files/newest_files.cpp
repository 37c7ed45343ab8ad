// SPDX-License-Identifier: MIT
#include "platform/files/newest_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <utility>

#include "platform/base/retry.h"

namespace kestrin::platform {

// Lists a directory through its open descriptor, looks up type and time for the names the caller's
// rule accepts, then sorts and returns the names alone. The rule runs before the lookup, so a
// refused name costs no further system call.
std::vector<std::string> newest_files(int directory,
                                      const std::function<bool(std::string_view)>& wanted) {
  // Listed through a descriptor of its own: closedir closes it.
  int listed = retry_openat(directory, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listed < 0) return {};
  DIR* listing = fdopendir(listed);
  if (listing == nullptr) {
    // fdopendir takes over the descriptor only when it succeeds, so a failure leaves it to be
    // closed here.
    close(listed);
    return {};
  }
  std::vector<std::pair<timespec, std::string>> found;
  while (const dirent* entry = readdir(listing)) {
    std::string name = entry->d_name;
    if (!wanted(name)) continue;
    struct stat info;
    // A file removed since it was listed fails this lookup and is left out.
    if (fstatat(directory, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode))
      found.emplace_back(info.st_mtim, std::move(name));
  }
  closedir(listing);
  std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
    if (a.first.tv_sec != b.first.tv_sec) return a.first.tv_sec > b.first.tv_sec;
    if (a.first.tv_nsec != b.first.tv_nsec) return a.first.tv_nsec > b.first.tv_nsec;
    return a.second > b.second;
  });
  std::vector<std::string> names;
  names.reserve(found.size());
  for (auto& [time, name] : found) names.push_back(std::move(name));
  return names;
}

}  // namespace kestrin::platform
