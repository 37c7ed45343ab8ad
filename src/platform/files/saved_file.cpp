// SPDX-License-Identifier: MIT
#include "platform/files/saved_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

#include "platform/base/descriptor_write.h"
#include "platform/base/retry.h"
#include "platform/files/handle_access.h"
#include "platform/files/newest_files.h"
#include "platform/files/state_directory.h"

namespace kestrin::platform {
namespace {

// Stores and reads small files named by a checked key, through one directory descriptor opened on
// first use and shared by both calls. A write goes to a temporary, is renamed over the final name,
// and only then enters the in-memory list that decides which old files to remove. That list is
// filled from the disk at the first successful write and afterwards changes only through this
// code; reading neither uses it nor alters a file's place in it.
constexpr std::string_view kSuffix = ".txt";
constexpr std::size_t kKeyLength = 16;

DirectoryHandle saved;

// saved/, opened once for the run.
int saved_directory() {
  // A failed opening leaves the handle closed, so the next call tries again.
  if (saved.is_open()) return HandleAccess::descriptor(saved);
  const DirectoryHandle* state = state_directory();
  if (state == nullptr || open_own_subdirectory(*state, "saved", saved).failed()) return -1;
  return HandleAccess::descriptor(saved);
}

bool is_key(std::string_view key) {
  return key.size() == kKeyLength && std::all_of(key.begin(), key.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
         });
}

bool is_saved_name(std::string_view name) {
  // The suffix is tested first, so the subtraction cannot wrap on a shorter name.
  return name.ends_with(kSuffix) && is_key(name.substr(0, name.size() - kSuffix.size()));
}

// The directory's files, newest first: listed once for the run, then kept
// up to date by the writes, so that a save costs no listing of hundreds.
std::vector<std::string> newest_first;
bool listed = false;

void list_once(int directory) {
  if (listed) return;
  listed = true;
  newest_first = newest_files(directory, is_saved_name);
}

// `name` written now: the newest; the oldest beyond `keep` removed.
void note_written(int directory, const std::string& name, int keep) {
  // The first listing runs after the rename and so already holds `name`; erasing it before the
  // insert keeps it from counting twice. With `keep` 2 and a list of b, a, writing c gives c, b,
  // a, and a is removed.
  list_once(directory);
  std::erase(newest_first, name);
  newest_first.insert(newest_first.begin(), name);
  while (newest_first.size() > static_cast<std::size_t>(keep)) {
    unlinkat(directory, newest_first.back().c_str(), 0);
    newest_first.pop_back();
  }
}

}  // namespace

bool saved_file_write(std::string_view key, std::string_view bytes, int keep) {
  if (!is_key(key)) return false;
  int directory = saved_directory();
  if (directory < 0) return false;
  const std::string name = std::string(key) + std::string(kSuffix);
  char temporary[64];
  // The ending .tmp keeps a temporary out of is_saved_name, so it is never listed or counted.
  std::snprintf(temporary, sizeof temporary, ".%s.%ld.tmp", name.c_str(),
                static_cast<long>(getpid()));
  int file = retry_openat(directory, temporary,
                          O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW, 0600);
  if (file < 0) return false;
  DescriptorWrite end = write_fully(file, bytes);
  // close stands first so that it runs even after an incomplete write.
  bool written = close(file) == 0 && end.complete;
  if (!written || renameat(directory, temporary, directory, name.c_str()) != 0) {
    unlinkat(directory, temporary, 0);
    return false;
  }
  note_written(directory, name, keep);
  return true;
}

std::optional<std::string> saved_file_read(std::string_view key, std::size_t limit) {
  if (!is_key(key)) return std::nullopt;
  int directory = saved_directory();
  if (directory < 0) return std::nullopt;
  const std::string name = std::string(key) + std::string(kSuffix);
  int file = retry_openat(directory, name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW);
  if (file < 0) return std::nullopt;
  std::string bytes;
  char block[4096];
  for (;;) {
    ssize_t got = retry_read(file, block, sizeof block);
    // A file longer than `limit` gives nothing, not its beginning: with a limit of 5000, a file of
    // 6000 bytes passes at 4096 and is refused at the second block.
    if (got <= 0 || bytes.size() + static_cast<std::size_t>(got) > limit) {
      close(file);
      if (got == 0) return bytes;
      return std::nullopt;
    }
    bytes.append(block, static_cast<std::size_t>(got));
  }
}

}  // namespace kestrin::platform
