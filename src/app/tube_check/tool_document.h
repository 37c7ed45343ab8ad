// SPDX-License-Identifier: MIT
// Where a tool that makes one document (a picture, a subcircuit) puts it:
// standard output, or a file replaced only by the whole document.
#pragma once

#include <string>

namespace kestrin {

// 0, or 1 with the reason on standard error when `output` cannot be written.
int write_document(const std::string& output, const std::string& document);

}  // namespace kestrin
