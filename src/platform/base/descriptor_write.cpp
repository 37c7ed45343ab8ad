// SPDX-License-Identifier: MIT
#include "platform/base/descriptor_write.h"

#include <cerrno>
#include <cstddef>

#include "platform/base/retry.h"

namespace kestrin::platform {
namespace {

// `write_some(data, size, done)` writes from byte `done` on, as one call.
template <class WriteSome>
DescriptorWrite write_all(std::string_view bytes, WriteSome write_some) {
  std::size_t done = 0;
  // Empty input never enters the loop and counts as complete without a write.
  while (done < bytes.size()) {
    ssize_t wrote = write_some(bytes.data() + done, bytes.size() - done, done);
    // errno is taken before another call can change it; done still tells how much went out
    // earlier.
    if (wrote < 0) return {false, errno, done};
    // Trying again after a write that took nothing could loop forever.
    if (wrote == 0) return {false, 0, done};
    done += static_cast<std::size_t>(wrote);
  }
  return {true, 0, done};
}

}  // namespace

DescriptorWrite write_fully(int descriptor, std::string_view bytes) {
  return write_all(bytes, [descriptor](const char* data, std::size_t size, std::size_t) {
    return retry_write(descriptor, data, size);
  });
}

DescriptorWrite write_fully_at(int descriptor, std::string_view bytes, off_t offset) {
  return write_all(bytes,
                   [descriptor, offset](const char* data, std::size_t size, std::size_t done) {
                     // The file position does not move here, so done is added: from offset 100
                     // with 30 bytes taken, the next write starts at 130.
                     return retry_pwrite(descriptor, data, size, offset + static_cast<off_t>(done));
                   });
}

}  // namespace kestrin::platform
