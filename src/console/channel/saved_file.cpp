// SPDX-License-Identifier: MIT
#include "console/channel/saved_file.h"

#include "platform/files/saved_file.h"

namespace kestrin {

// A failure is not raised as a run error here: the platform's false goes straight back, and the
// caller must look at it.
bool saved_file_write(std::string_view key, std::string_view bytes, int keep) {
  return platform::saved_file_write(key, bytes, keep);
}

std::optional<std::string> saved_file_read(std::string_view key, std::size_t limit) {
  return platform::saved_file_read(key, limit);
}

}  // namespace kestrin
