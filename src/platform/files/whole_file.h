// SPDX-License-Identifier: MIT
// A whole file at once: read into memory, or written in the place of an
// older one without ever leaving a half-written file under its name. For the
// command-line tools; the data entry's own file goes through a channel.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kestrin::platform {

struct WholeFile {
  bool read;        // false: `reason` says why not
  bool over_limit;  // the file holds more than the limit (only `limit` bytes were kept)
  std::string bytes;
  std::string reason;  // the system's reason, e.g. "No such file or directory"
};

// Reads `path` to its end, keeping at most `limit` bytes.
WholeFile read_whole_file(const std::string& path, std::size_t limit);

// Writes `bytes` to a new temporary file in the directory of `path`, makes
// it durable and renames it over `path`; an existing file keeps its
// permission bits. Returns "" or the system's reason; on a failure `path`
// is untouched and the temporary is gone.
std::string replace_file(const std::string& path, std::string_view bytes);

}  // namespace kestrin::platform
