// SPDX-License-Identifier: MIT
#include "app/tube/tube_file_refusal.h"

#include "console/screen/display_text.h"

namespace kestrin {
namespace {

constexpr std::size_t kFoundShown = 24;

}  // namespace

std::string refusal_text(const MalformedTubeFile& m) {
  std::string text = "line " + std::to_string(m.place.line) + ", field " +
                     std::to_string(m.place.field) + ": expected " + m.expected + ", found ";
  if (!m.found_is_bytes)
    text += m.found;
  else if (m.found.empty())
    text += "nothing";
  else
    text.append(1, '"').append(code_page_437_display(m.found, kFoundShown)).append(1, '"');
  return text;
}

}  // namespace kestrin
