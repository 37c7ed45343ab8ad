// SPDX-License-Identifier: MIT
// Input and output of the command-line tools (--check, --plot): a file read
// whole, a file replaced whole, standard output and standard error. The data
// entry's own file goes through a channel instead.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kestrin {

// A file read whole: `read` false when it could not be, `reason` the
// system's reason; over_limit when it holds more than the `limit` bytes kept.
struct ToolFile {
  bool read;
  bool over_limit;
  std::string bytes;
  std::string reason;
};

// Reads the file `path` names on the command line, keeping at most `limit`
// bytes; `reason` says why it could not be read.
ToolFile read_tool_file(const std::string& path, std::size_t limit);

// Puts `bytes` in the place of the file `path` names, never leaving a half
// written file under its name: "" or the system's reason.
std::string replace_tool_file(const std::string& path, std::string_view bytes);

// Standard output, buffered until tool_flush.
void tool_output(std::string_view bytes);
void tool_flush();

// A message on standard error, after what standard output holds so far.
void tool_message(std::string_view text);

}  // namespace kestrin
