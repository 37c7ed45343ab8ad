// SPDX-License-Identifier: MIT
#include "platform/terminal/terminal_colours.h"

namespace kestrin::platform {

// Picks the colour depth by first match: TERM=screen-256color with COLORTERM=truecolor gives
// ansi16 outside tmux but truecolor inside.
ColourMode choose_colour_mode(std::string_view term, bool inside_tmux, std::string_view colorterm,
                              bool entry_has_direct_colour) {
  if (term.starts_with("screen") && !inside_tmux) return ColourMode::ansi16;
  // COLORTERM must match exactly, case included.
  if (entry_has_direct_colour || colorterm == "truecolor" || colorterm == "24bit")
    return ColourMode::truecolor;
  return ColourMode::ansi16;
}

}  // namespace kestrin::platform
