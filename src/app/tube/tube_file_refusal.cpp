// SPDX-License-Identifier: MIT
#include "app/tube/tube_file_refusal.h"

#include "console/screen/display_text.h"

namespace kestrin {
namespace {

// Smaller than the 41 bytes the reader keeps of a field, so this limit decides how much is shown.
constexpr std::size_t kFoundShown = 24;

}  // namespace

std::string refusal_text(const MalformedTubeFile& refusal) {
  std::string text = "line " + std::to_string(refusal.place.line) + ", field " +
                     std::to_string(refusal.place.field) + ": expected " + refusal.expected +
                     ", found ";
  // Descriptions such as "LF alone" stay unquoted, apart from file bytes; an empty field, as
  // between two commas, reads "nothing" instead of bare quotes.
  if (!refusal.found_is_bytes)
    text += refusal.found;
  else if (refusal.found.empty())
    text += "nothing";
  else
    text.append(1, '"').append(code_page_437_display(refusal.found, kFoundShown)).append(1, '"');
  return text;
}

}  // namespace kestrin
