// SPDX-License-Identifier: MIT
// Everything the display and the keyboard take from the environment they run
// in, made once at start: the terminfo entry of TERM, the locale's charset,
// the keys as PC keys and the colour depth.
#pragma once

#include "platform/charset/locale_charset.h"
#include "platform/keyboard/pc_key.h"
#include "platform/terminal/terminal_view.h"
#include "platform/terminfo/terminal_capabilities.h"

namespace kestrin::platform {

struct TerminalProfile {
  TerminalCapabilities capabilities;
  LocaleCharset charset;  // in the LC_CTYPE in force when made
  KeyStrings keys;
  ColourMode colours;
};

// term, tmux, colorterm: the values of TERM, TMUX and COLORTERM, nullptr when
// unset. LC_CTYPE must already be taken from the environment.
TerminalProfile terminal_profile(const char* term, const char* tmux, const char* colorterm);

}  // namespace kestrin::platform
