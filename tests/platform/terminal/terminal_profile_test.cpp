// SPDX-License-Identifier: MIT
#include "platform/terminal/terminal_profile.h"

#include <gtest/gtest.h>

#include <clocale>

namespace kestrin::platform {
namespace {

TEST(TerminalProfile, MadeFromTheEnvironmentValues) {
  std::setlocale(LC_CTYPE, "C.UTF-8");
  // GNU screen run from a 24-bit terminal: 16 colours all the same.
  TerminalProfile screen = terminal_profile("screen", nullptr, "truecolor");
  EXPECT_EQ(screen.colours, ColourMode::ansi16);
  EXPECT_EQ(screen.capabilities.family, TerminalFamily::screen);
  EXPECT_TRUE(screen.charset.utf8);
  EXPECT_FALSE(screen.keys.empty());

  // tmux under its screen TERM, an empty TMUX counting as unset.
  EXPECT_EQ(terminal_profile("screen-256color", "/tmp/tmux-0/default,1,0", "truecolor").colours,
            ColourMode::truecolor);
  EXPECT_EQ(terminal_profile("screen-256color", "", "truecolor").colours, ColourMode::ansi16);

  TerminalProfile direct = terminal_profile("xterm-direct", nullptr, nullptr);
  EXPECT_EQ(direct.colours, ColourMode::truecolor);

  std::setlocale(LC_CTYPE, "C");
  TerminalProfile none = terminal_profile(nullptr, nullptr, nullptr);
  EXPECT_FALSE(none.capabilities.entry);
  EXPECT_TRUE(none.keys.empty());
  EXPECT_EQ(none.colours, ColourMode::ansi16);
  EXPECT_FALSE(none.charset.utf8);
  EXPECT_EQ(none.charset.glyphs.bytes[205], "q");  // through xterm's line-drawing set
}

}  // namespace
}  // namespace kestrin::platform
