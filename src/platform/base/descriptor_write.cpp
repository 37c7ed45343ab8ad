// SPDX-License-Identifier: MIT
#include "platform/base/descriptor_write.h"

#include <unistd.h>

#include <cerrno>
#include <cstddef>

namespace kestrin::platform {

DescriptorWrite write_fully(int descriptor, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t wrote = write(descriptor, bytes.data(), bytes.size());
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote < 0) return {false, errno};
    if (wrote == 0) return {false, 0};
    bytes.remove_prefix(static_cast<std::size_t>(wrote));
  }
  return {true, 0};
}

}  // namespace kestrin::platform
