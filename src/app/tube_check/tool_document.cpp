// SPDX-License-Identifier: MIT
#include "app/tube_check/tool_document.h"

#include "console/channel/tool_io.h"
#include "console/screen/display_text.h"

namespace kestrin {

// Sends a finished document to standard output when no output name is given, and otherwise hands
// it whole to replace_tool_file, whose empty answer means success.
int write_document(const std::string& output, const std::string& document) {
  if (output.empty()) {
    tool_output(document);
    tool_flush();
    return 0;
  }
  std::string reason = replace_tool_file(output, document);
  if (!reason.empty()) {
    tool_message(host_name_display(output) + ": cannot write: " + reason + "\n");
    return 1;
  }
  return 0;
}

}  // namespace kestrin
