// SPDX-License-Identifier: MIT
#include "platform/files/kept_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <utility>
#include <vector>

#include "platform/base/descriptor_write.h"
#include "platform/base/retry.h"
#include "platform/files/handle_access.h"
#include "platform/files/newest_files.h"
#include "platform/files/path.h"
#include "platform/files/state_directory.h"
#include "platform/process/signals.h"

namespace kestrin::platform {
namespace {

std::string kept_name;  // in the state directory
std::string kept_path;  // as shown
std::size_t kept_room = 0;

bool is_stem_character(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '_';
}

bool all_digits(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// STEM-YYYYMMDD-HHMMSS`suffix`, the stem not empty.
bool is_stamped_name(std::string_view name, std::string_view suffix) {
  constexpr std::size_t kStamp = 16;  // "-YYYYMMDD-HHMMSS"
  if (!name.ends_with(suffix)) return false;
  name.remove_suffix(suffix.size());
  if (name.size() <= kStamp) return false;
  std::string_view stamp = name.substr(name.size() - kStamp);
  std::string_view stem = name.substr(0, name.size() - kStamp);
  return stamp[0] == '-' && all_digits(stamp.substr(1, 8)) && stamp[9] == '-' &&
         all_digits(stamp.substr(10)) && std::all_of(stem.begin(), stem.end(), is_stem_character);
}

// The names this file makes: a stamped name, or one with "-N" after its stamp.
bool is_kept_name(std::string_view name, std::string_view suffix) {
  if (is_stamped_name(name, suffix)) return true;
  std::size_t dash = name.substr(0, name.size() - std::min(name.size(), suffix.size())).rfind('-');
  if (dash == std::string_view::npos || !name.ends_with(suffix)) return false;
  std::string_view number = name.substr(dash + 1, name.size() - suffix.size() - dash - 1);
  return !number.empty() && all_digits(number) &&
         is_stamped_name(std::string(name.substr(0, dash)) + std::string(suffix), suffix);
}

std::string local_time_stamp() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
  return text;
}

// Takes `room` bytes on the disk for the file beyond what it holds, so that
// its later rewrites need no new blocks. A file system without the call, or
// with no room left, just goes on: what could not be written is reported.
void take_room(int file, std::size_t room) {
  if (room == 0) return;
  int taken;
  do {
    taken = fallocate(file, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(room));
  } while (taken != 0 && errno == EINTR);
}

// A new file in the directory, of this run alone: a name taken in the same
// second gets a number.
bool make_new(int directory, std::string_view stem, std::string_view suffix, std::size_t room) {
  const std::string base = std::string(stem) + "-" + local_time_stamp();
  for (int n = 1; n < 100; ++n) {
    std::string name = base;
    if (n > 1) name.append("-").append(std::to_string(n));
    name.append(suffix);
    int file = retry_openat(directory, name.c_str(),
                            O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW, 0600);
    if (file < 0) {
      if (errno == EEXIST) continue;
      return false;
    }
    take_room(file, room);
    close(file);
    kept_name = std::move(name);
    kept_path = join_path(state_directory_path(), kept_name);
    kept_room = room;
    return true;
  }
  return false;
}

// The program's own files in `directory` ending in `suffix`, newest first (by
// their last change); never a sub-directory, a link or another's name.
std::vector<std::string> kept_names_newest_first(int directory, std::string_view suffix) {
  return newest_files(directory,
                      [suffix](std::string_view name) { return is_kept_name(name, suffix); });
}

void remove_oldest(int directory, std::string_view suffix, int keep) {
  std::vector<std::string> names = kept_names_newest_first(directory, suffix);
  for (std::size_t i = static_cast<std::size_t>(keep); i < names.size(); ++i)
    if (names[i] != kept_name) unlinkat(directory, names[i].c_str(), 0);
}

// The whole of `bytes` written over the kept file where it stands. On a
// failure the file is cut after the last whole line written, so that it
// holds a beginning of `bytes`; gives its length.
std::size_t rewrite_kept(int directory, std::size_t room, std::string_view bytes) {
  int file =
      retry_openat(directory, kept_name.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW);
  if (file < 0) return 0;
  struct stat info;
  if (fstat(file, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(file);
    return 0;
  }
  auto old_size = static_cast<std::size_t>(info.st_size);
  if (kept_room < room) {  // a file taken up again
    take_room(file, room);
    kept_room = room;
  }
  std::size_t held = bytes.size();
  {
    // No signal between the first changed byte and the cut.
    TerminatingSignalsHeld signals;
    DescriptorWrite end = write_fully_at(file, bytes, 0);
    if (!end.complete) {
      std::size_t last_end = bytes.substr(0, end.written).rfind('\n');
      held = last_end == std::string_view::npos ? 0 : last_end + 1;
    }
    // A failed write may have grown the file past `held`.
    if ((held != old_size || !end.complete) && ftruncate(file, static_cast<off_t>(held)) != 0)
      held = 0;
    // A file cut shorter gives its room back: taken again for the next.
    if (held < old_size) take_room(file, std::max(kept_room, old_size));
  }
  if (fdatasync(file) != 0 && errno != EINVAL) held = 0;
  close(file);
  return held;
}

}  // namespace

std::size_t kept_file_write(std::string_view stem, std::string_view suffix, int keep,
                            std::size_t room, std::string_view bytes) {
  const DirectoryHandle* handle = state_directory();
  if (handle == nullptr) return 0;
  int directory = HandleAccess::descriptor(*handle);
  bool made = false;
  if (kept_name.empty()) {
    if (!make_new(directory, stem, suffix, room)) return 0;
    made = true;
    remove_oldest(directory, suffix, keep);
  }
  std::size_t held = rewrite_kept(directory, room, bytes);
  if (held == 0 && made) kept_file_remove();
  return held;
}

bool kept_file_take_up(const std::string& path, std::string_view suffix) {
  std::string name = name_in_state_directory(path);
  if (name.empty() || !is_kept_name(name, suffix)) return false;
  kept_name = std::move(name);
  kept_path = join_path(state_directory_path(), kept_name);
  kept_room = 0;
  return true;
}

void kept_file_remove() {
  if (const DirectoryHandle* directory = state_directory();
      directory != nullptr && !kept_name.empty())
    unlinkat(HandleAccess::descriptor(*directory), kept_name.c_str(), 0);
  kept_file_forget();
}

void kept_file_forget() {
  kept_name.clear();
  kept_path.clear();
  kept_room = 0;
}

const std::string& kept_file_path() {
  return kept_path;
}

}  // namespace kestrin::platform
