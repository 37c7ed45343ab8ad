// SPDX-License-Identifier: MIT
// One text item of a typed line: quoted, or up to the next comma without
// its trailing blanks.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "console/numbers/number_input.h"

namespace kestrin {

struct TextItem {
  std::string text;
  std::size_t next;  // position after the separator
  int separator;     // ',' , kEndOfLine, or the malformed character
};

// The text item starting at `position`. Raises 14 when the text cannot be held.
TextItem take_text_item(std::string_view line, std::size_t position);

}  // namespace kestrin
