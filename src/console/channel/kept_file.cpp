// SPDX-License-Identifier: MIT
#include "console/channel/kept_file.h"

#include "console/screen/display_text.h"
#include "platform/files/kept_file.h"

namespace kestrin {

std::size_t kept_file_write(std::string_view stem, std::string_view suffix, int keep,
                            std::size_t room, std::string_view bytes) {
  return platform::kept_file_write(stem, suffix, keep, room, bytes);
}

bool kept_file_take_up(const std::string& path, std::string_view suffix) {
  return platform::kept_file_take_up(path, suffix);
}

void kept_file_remove() {
  platform::kept_file_remove();
}

void kept_file_forget() {
  platform::kept_file_forget();
}

std::string kept_file_shown() {
  // The caller gets a string of its own, so a later kept_file_forget or kept_file_remove does not
  // change it.
  const std::string& path = platform::kept_file_path();
  // With no kept file the empty path goes back as it is; otherwise control codes in the name
  // become visible pictures.
  return path.empty() ? path : host_name_display(path);
}

}  // namespace kestrin
