// SPDX-License-Identifier: MIT
// The command-line tools' files and streams, on the platform's.
#include "console/channel/tool_io.h"

#include "platform/files/whole_file.h"
#include "platform/process/standard_streams.h"

namespace kestrin {

ToolFile read_tool_file(const std::string& path, std::size_t limit) {
  platform::WholeFile file = platform::read_whole_file(path, limit);
  return {file.read, file.over_limit, std::move(file.bytes), std::move(file.reason)};
}

std::string replace_tool_file(const std::string& path, std::string_view bytes) {
  return platform::replace_file(path, bytes);
}

void tool_output(std::string_view bytes) {
  platform::stdout_write(bytes);
}

void tool_flush() {
  platform::stdout_flush();
}

void tool_message(std::string_view text) {
  platform::stdout_flush();
  platform::stderr_write(text);
}

}  // namespace kestrin
