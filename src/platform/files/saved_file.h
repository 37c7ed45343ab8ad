// SPDX-License-Identifier: MIT
// Files the program keeps of every save, in the sub-directory saved/ of its
// state directory (under the same rules: the user's own, never through a
// link), each named by a key of 16 hexadecimal digits the caller gives. A
// file is written whole, as a temporary renamed in its place, and not
// synchronised: what the save itself makes durable must not cost twice.
// The newest of them are kept, the rest removed.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kestrin::platform {

// Writes `bytes` as the file of `key`, then leaves at most `keep` files in
// saved/. False when nothing could be written; says nothing.
bool saved_file_write(std::string_view key, std::string_view bytes, int keep);

// The file of `key`, at most `limit` bytes of it; nothing when there is none.
std::optional<std::string> saved_file_read(std::string_view key, std::size_t limit);

}  // namespace kestrin::platform
