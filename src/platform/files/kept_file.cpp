// SPDX-License-Identifier: MIT
#include "platform/files/kept_file.h"

#include <vector>

#include "platform/files/path.h"
#include "platform/files/state_directory.h"
#include "platform/files/whole_file.h"

namespace kestrin::platform {
namespace {

std::string kept_path;
bool written = false;

// A new file in the directory, of this run alone: a name taken in the same
// second gets a number.
std::string make_new(const std::string& directory, std::string_view stem, std::string_view suffix) {
  const std::string base = std::string(stem) + "-" + local_time_stamp();
  for (int n = 1; n < 100; ++n) {
    std::string name = base;
    if (n > 1) name.append("-").append(std::to_string(n));
    name.append(suffix);
    std::string path = join_path(directory, name);
    if (create_private_file(path)) return path;
  }
  return "";
}

void remove_oldest(const std::string& directory, std::string_view suffix, int keep) {
  std::vector<std::string> files = files_newest_first(directory, suffix);
  for (std::size_t i = static_cast<std::size_t>(keep); i < files.size(); ++i)
    if (files[i] != kept_path) remove_file(files[i]);
}

}  // namespace

bool kept_file_write(std::string_view stem, std::string_view suffix, int keep,
                     std::string_view bytes) {
  if (kept_path.empty()) {
    std::string directory = made_state_directory();
    if (directory.empty()) return false;
    kept_path = make_new(directory, stem, suffix);
    if (kept_path.empty()) return false;
    written = false;
    remove_oldest(directory, suffix, keep);
  }
  // The same replace as every other file: never half a file under its name.
  if (replace_file(kept_path, bytes).empty()) {
    written = true;
  } else if (!written) {
    remove_file(kept_path);
    kept_path.clear();
    return false;
  }
  return written;
}

bool kept_file_take_up(const std::string& path) {
  std::string directory = made_state_directory();
  if (directory.empty() || !is_file_in(path, directory)) return false;
  kept_path = path;
  written = true;
  return true;
}

void kept_file_remove() {
  if (!kept_path.empty()) remove_file(kept_path);
  kept_file_forget();
}

void kept_file_forget() {
  kept_path.clear();
  written = false;
}

const std::string& kept_file_path() {
  return kept_path;
}

}  // namespace kestrin::platform
