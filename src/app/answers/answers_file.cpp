// SPDX-License-Identifier: MIT
#include "app/answers/answers_file.h"

namespace kestrin {

// Cuts the bytes at each LF, so empty input gives no lines and "a\n\nb" gives three, the middle
// one empty.
std::vector<std::string> answers_file_lines(std::string_view bytes) {
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  if (bytes.starts_with(kByteOrderMark)) bytes.remove_prefix(kByteOrderMark.size());
  std::vector<std::string> lines;
  while (!bytes.empty()) {
    std::size_t end = bytes.find('\n');
    std::string_view line = bytes.substr(0, end);
    if (line.ends_with('\r')) line.remove_suffix(1);
    lines.emplace_back(line);
    // Without a last LF, npos + 1 would wrap to 0 and loop forever.
    bytes.remove_prefix(end == std::string_view::npos ? bytes.size() : end + 1);
  }
  return lines;
}

}  // namespace kestrin
