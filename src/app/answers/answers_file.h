// SPDX-License-Identifier: MIT
// The lines of an answers file as an editor or a spreadsheet leaves them:
// LF or CR LF ends, a UTF-8 byte order mark at the start not part of them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kestrin {

// Every line, its end taken off; a last line without an end counts.
std::vector<std::string> answers_file_lines(std::string_view bytes);

}  // namespace kestrin
