// SPDX-License-Identifier: MIT
// The one loop that writes a run of bytes to a descriptor in full, at its
// file position or at a given offset.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string_view>

namespace kestrin::platform {

// How a full write ended: complete, or stopped by `error` (an errno value),
// or, with complete false and error 0, by a write that took nothing;
// `written` bytes were taken before it stopped.
struct DescriptorWrite {
  bool complete;
  int error;
  std::size_t written;
};

// Writes all of `bytes`, again after an interruption or a partial write, so
// that the failure that stopped it is known.
DescriptorWrite write_fully(int descriptor, std::string_view bytes);
// The same from `offset` of the file on, not moving its position.
DescriptorWrite write_fully_at(int descriptor, std::string_view bytes, off_t offset);

}  // namespace kestrin::platform
