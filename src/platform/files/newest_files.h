// SPDX-License-Identifier: MIT
// The regular files of a directory whose names a rule accepts, newest first.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrin::platform {

// Newest first by their last change, names breaking ties; never a
// sub-directory or a link. A directory that cannot be listed has none.
std::vector<std::string> newest_files(int directory,
                                      const std::function<bool(std::string_view)>& wanted);

}  // namespace kestrin::platform
