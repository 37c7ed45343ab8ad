// SPDX-License-Identifier: MIT
// The command-line tools' files and streams, on the platform's.
#include "console/channel/tool_io.h"

#include "platform/files/whole_file.h"
#include "platform/process/standard_streams.h"

namespace kestrin {

ToolFile read_tool_file(const std::string& path, std::size_t limit) {
  platform::WholeFile file = platform::read_whole_file(path, limit);
  // The platform's result is a local about to end, so its bytes, up to `limit` of them, are moved
  // out, not copied.
  return {file.read, file.over_limit, std::move(file.bytes), std::move(file.reason)};
}

ToolFile read_tool_input(std::size_t limit) {
  platform::WholeFile file = platform::read_whole_standard_input(limit);
  return {file.read, file.over_limit, std::move(file.bytes), std::move(file.reason)};
}

std::optional<std::string> load_tool_file(const std::string& path, std::string_view shown,
                                          std::string_view kind, bool standard_input) {
  ToolFile whole =
      standard_input ? read_tool_input(kToolFileLimit) : read_tool_file(path, kToolFileLimit);
  std::string why;
  // A failed read is told before the size is looked at. A file of exactly 4194304 bytes still
  // passes, since over_limit needs more than the limit.
  if (!whole.read)
    why = "cannot read: " + whole.reason;
  else if (whole.over_limit)
    why =
        "not a " + std::string(kind) + ": larger than " + std::to_string(kToolFileLimit) + " bytes";
  else
    return std::move(whole.bytes);
  tool_message(std::string(shown) + ": " + why + "\n");
  return std::nullopt;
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
  // Without this flush, text still buffered by tool_output would show up after the message on a
  // shared terminal.
  platform::stdout_flush();
  platform::stderr_write(text);
}

bool tool_await_enter(std::string_view prompt) {
  if (!platform::stdin_is_terminal()) return true;
  tool_message(prompt);
  // Bytes before the line end are read and dropped: "ab" and Enter gives true on the third read.
  for (;;) {
    const int byte = platform::stdin_read_byte();
    if (byte == '\n') return true;
    if (byte == -1 || byte == platform::kStdinBreak) return false;
  }
}

int tool_finish(int status) {
  // A failed finish overrides even a non-zero `status`: 2 becomes 1. The report goes straight to
  // standard error, as tool_message would first flush the output that has just failed.
  std::string reason = platform::stdout_finish();
  if (reason.empty()) return status;
  platform::stderr_write("kestrin: write error: " + reason + "\n");
  return 1;
}

}  // namespace kestrin
