// SPDX-License-Identifier: MIT
#include "platform/terminal/terminal_colours.h"

#include <gtest/gtest.h>

namespace kestrin::platform {
namespace {

// Each row gives the terminal name, the tmux flag, the COLORTERM value and the direct flag, then
// the mode expected. For example, "screen-256color" with "truecolor" gives 16 colours without tmux
// and 24-bit colour with it.
TEST(ColourRule, Table) {
  constexpr ColourMode k16 = ColourMode::ansi16, k24 = ColourMode::truecolor;
  struct Case {
    const char* term;
    bool tmux;
    const char* colorterm;
    bool direct;
    ColourMode mode;
  } cases[] = {
      {"xterm-256color", false, "", false, k16},
      {"xterm-256color", false, "truecolor", false, k24},
      {"xterm-256color", false, "24bit", false, k24},
      {"xterm-256color", false, "yes", false, k16},
      {"xterm-direct", false, "", true, k24},
      {"tmux-256color", true, "", true, k24},  // Tc
      // GNU screen passes COLORTERM on but shows no 24-bit colour.
      {"screen", false, "truecolor", false, k16},
      {"screen-256color", false, "24bit", true, k16},
      // tmux under a screen TERM takes it.
      {"screen-256color", true, "truecolor", false, k24},
      {"screen-256color", true, "", false, k16},
      {"", false, "truecolor", false, k24},
      {"", false, "", false, k16},
  };
  // A failed row does not stop the loop. The message omits the direct flag, so rows must differ in
  // another input to be told apart.
  for (const Case& c : cases)
    EXPECT_EQ(choose_colour_mode(c.term, c.tmux, c.colorterm, c.direct), c.mode)
        << c.term << " tmux " << c.tmux << " COLORTERM=" << c.colorterm;
}

}  // namespace
}  // namespace kestrin::platform
