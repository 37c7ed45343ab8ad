// SPDX-License-Identifier: MIT
// How many colours to draw with: 24-bit SGR for the exact PC palette, or the
// 16 ANSI colours by meaning.
#pragma once

#include <string_view>

#include "platform/terminal/terminal_view.h"

namespace kestrin::platform {

// GNU screen shows no 24-bit colours but passes COLORTERM on from the
// terminal it runs in, so TERM screen* outside tmux always gets 16; otherwise
// 24-bit where the terminfo entry says so (RGB or Tc) or COLORTERM is
// truecolor or 24bit. colorterm: the variable's value, empty when unset.
ColourMode choose_colour_mode(std::string_view term, bool inside_tmux, std::string_view colorterm,
                              bool entry_has_direct_colour);

}  // namespace kestrin::platform
