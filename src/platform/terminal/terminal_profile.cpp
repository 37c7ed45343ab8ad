// SPDX-License-Identifier: MIT
#include "platform/terminal/terminal_profile.h"

#include "platform/keyboard/key_tables.h"
#include "platform/terminal/terminal_colours.h"

namespace kestrin::platform {

// Builds the profile from three environment values; the capabilities are read first because
// charset, keys and colour depth all draw on them.
TerminalProfile terminal_profile(const char* term, const char* tmux, const char* colorterm) {
  // An empty TMUX counts as unset.
  bool inside_tmux = tmux != nullptr && *tmux != '\0';
  TerminalProfile profile;
  profile.capabilities = read_terminal_capabilities(term, inside_tmux);
  profile.charset = locale_charset(profile.capabilities);
  profile.keys = key_strings_from_terminfo(profile.capabilities.keys);
  // A string_view must not be built from nullptr, so unset becomes empty.
  profile.colours =
      choose_colour_mode(term != nullptr ? term : "", inside_tmux,
                         colorterm != nullptr ? colorterm : "", profile.capabilities.direct_colour);
  return profile;
}

}  // namespace kestrin::platform
