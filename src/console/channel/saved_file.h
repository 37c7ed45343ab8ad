// SPDX-License-Identifier: MIT
// Files the program keeps of every save, by a key of 16 hexadecimal digits,
// on the platform's (platform/files/saved_file.h): silent on failure.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace kestrin {

// Writes `bytes` as the file of `key`; at most `keep` such files are left.
bool saved_file_write(std::string_view key, std::string_view bytes, int keep);

// The file of `key` (at most `limit` bytes), or nothing.
std::optional<std::string> saved_file_read(std::string_view key, std::size_t limit);

}  // namespace kestrin
