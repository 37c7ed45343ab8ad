// SPDX-License-Identifier: MIT
#include "platform/terminfo/terminal_capabilities.h"

#include <gtest/gtest.h>

#include <string>

namespace kestrin::platform {
namespace {

// Checks what read_terminal_capabilities makes of a terminal's terminfo entry, and which family
// terminal_family picks from the name. One table holds the expected values for nine terminals and
// a single loop compares them field by field; the tests after it cover details outside the table,
// an entry without cursor addressing, and names that lead to no entry. Key strings are looked up
// through a linear search by capability name that returns the first match, or the text "(none)"
// when the terminal has no such key, so a missing key can stand in the table like any other value.
// The expectations depend on the terminfo entries installed on the machine that runs the tests.
std::string key(const TerminalCapabilities& c, std::string_view name) {
  for (const TerminfoKey& k : c.keys)
    if (k.name == name) return k.bytes;
  return "(none)";
}

// The values read from the entries that Debian's ncurses-base and
// ncurses-term install, for the families the program meets.
struct Entry {
  const char* term;
  // Changes the family for the same kind of name: "screen" without it is screen, "screen-256color"
  // with it is tmux.
  bool inside_tmux;
  TerminalFamily family;
  // Empty where no keypad string is expected, as on the Linux console.
  std::string keypad_on;
  // 16777216 is 2 to the 24th, one colour for each 24-bit value; that row is also the one with
  // direct set.
  int colours;
  bool direct;
  // Underline, block and the terminal's own shape, in that order.
  std::string cursor_normal, cursor_insert, cursor_shape_reset;
  // Both stay empty where the cursor colour cannot be set. An empty start also makes the test
  // expect an empty terminator.
  std::string cursor_colour_start, cursor_colour_reset;
  bool bce;
  // Two ways in: Esc ( 0 designates the line drawing set as G0, while 0x0E shifts to G1.
  std::string line_drawing_on;
  // Compared with the result of key(), so "(none)" here means the key is absent, not that it sends
  // those characters.
  std::string home, insert, left, ctrl_left, keypad_enter, f1;
};

// The rows are filled by position, so a field added to or moved in Entry must be changed in each
// row too. A hex escape takes in every hex digit after it: "\x1b[" ends at the bracket, but a
// letter from a to f directly after \x1b would need a split literal.
const Entry kEntries[] = {
    {"xterm-256color", false, TerminalFamily::xterm, "\x1b[?1h\x1b=", 256, false, "\x1b[4 q",
     "\x1b[2 q", "\x1b[0 q", "\x1b]12;", "\x1b]112\x07", true, "\x1b(0", "\x1bOH", "\x1b[2~",
     "\x1bOD", "\x1b[1;5D", "\x1bOM", "\x1bOP"},
    {"xterm-direct", false, TerminalFamily::xterm, "\x1b[?1h\x1b=", 16777216, true, "\x1b[4 q",
     "\x1b[2 q", "\x1b[0 q", "\x1b]12;", "\x1b]112\x07", true, "\x1b(0", "\x1bOH", "\x1b[2~",
     "\x1bOD", "\x1b[1;5D", "\x1bOM", "\x1bOP"},
    {"vte-256color", false, TerminalFamily::vte, "\x1b[?1h\x1b=", 256, false, "\x1b[4 q",
     "\x1b[2 q", "\x1b[0 q", "\x1b]12;", "\x1b]112\x07", true, "\x0e", "\x1bOH", "\x1b[2~",
     "\x1bOD", "\x1b[1;5D", "\x1bOM", "\x1bOP"},
    // No Ss in the entry: the DECSCUSR defaults, which urxvt takes.
    {"rxvt-unicode-256color", false, TerminalFamily::rxvt, "\x1b=", 256, false, "\x1b[4 q",
     "\x1b[2 q", "\x1b[0 q", "", "", true, "\x1b(0", "\x1b[7~", "\x1b[2~", "\x1b[D", "\x1bOd",
     "\x1bOM", "\x1b[11~"},
    {"st-256color", false, TerminalFamily::st, "\x1b[?1h\x1b=", 256, false, "\x1b[4 q", "\x1b[2 q",
     "\x1b[0 q", "", "", true, "\x1b(0", "\x1b[1~", "\x1b[2~", "\x1bOD", "\x1b[1;5D", "(none)",
     "\x1bOP"},
    {"tmux-256color", false, TerminalFamily::tmux, "\x1b[?1h\x1b=", 256, false, "\x1b[4 q",
     "\x1b[2 q", "\x1b[0 q", "\x1b]12;", "\x1b]112\x07", false, "\x0e", "\x1b[1~", "\x1b[2~",
     "\x1bOD", "\x1b[1;5D", "(none)", "\x1bOP"},
    {"screen", false, TerminalFamily::screen, "\x1b[?1h\x1b=", 8, false, "\x1b[4 q", "\x1b[2 q",
     "\x1b[0 q", "", "", false, "\x0e", "\x1b[1~", "\x1b[2~", "\x1bOD", "(none)", "(none)",
     "\x1bOP"},
    // tmux under its old TERM: the entry is screen's, the terminal is tmux.
    {"screen-256color", true, TerminalFamily::tmux, "\x1b[?1h\x1b=", 256, false, "\x1b[4 q",
     "\x1b[2 q", "\x1b[0 q", "\x1b]12;", "\x1b]112\x07", false, "\x0e", "\x1b[1~", "\x1b[2~",
     "\x1bOD", "(none)", "(none)", "\x1bOP"},
    {"linux", false, TerminalFamily::linux_console, "", 8, false, "\x1b[?2c", "\x1b[?4c",
     "\x1b[?0c", "", "", true, "\x0e", "\x1b[1~", "\x1b[2~", "\x1b[D", "(none)", "(none)",
     "\x1b[[A"},
};

TEST(TerminalCapabilities, ReadFromTheEntries) {
  for (const Entry& e : kEntries) {
    SCOPED_TRACE(e.term);
    TerminalCapabilities c = read_terminal_capabilities(e.term, e.inside_tmux);
    EXPECT_TRUE(c.entry);
    // The name comes back as given, even for screen-256color, whose family becomes tmux.
    EXPECT_EQ(c.term, e.term);
    EXPECT_EQ(c.family, e.family);
    EXPECT_EQ(c.keypad_on, e.keypad_on);
    EXPECT_EQ(c.colours, e.colours);
    EXPECT_EQ(c.direct_colour, e.direct);
    EXPECT_EQ(c.cursor_normal, e.cursor_normal);
    EXPECT_EQ(c.cursor_insert, e.cursor_insert);
    EXPECT_EQ(c.cursor_shape_reset, e.cursor_shape_reset);
    EXPECT_EQ(c.cursor_colour_start, e.cursor_colour_start);
    // The terminator has no column of its own because it follows from the start: with "\x1b]12;"
    // the colour goes between it and the 0x07.
    EXPECT_EQ(c.cursor_colour_end, e.cursor_colour_start.empty() ? "" : "\x07");
    EXPECT_EQ(c.cursor_colour_reset, e.cursor_colour_reset);
    EXPECT_EQ(c.back_colour_erase, e.bce);
    EXPECT_TRUE(c.cursor_addressing);
    EXPECT_EQ(c.line_drawing_on, e.line_drawing_on);
    // The pairs hold a VT100 line drawing letter and the character to send for it; "qq" is the
    // horizontal line, sent as q.
    EXPECT_NE(c.line_drawing_pairs.find("qq"), std::string::npos);
    EXPECT_EQ(key(c, "khome"), e.home);
    EXPECT_EQ(key(c, "kich1"), e.insert);
    EXPECT_EQ(key(c, "kcub1"), e.left);
    EXPECT_EQ(key(c, "kLFT5"), e.ctrl_left);
    EXPECT_EQ(key(c, "kent"), e.keypad_enter);
    EXPECT_EQ(key(c, "kf1"), e.f1);
    // An empty string fails here as well, since its element 0 is the null character.
    for (const TerminfoKey& k : c.keys) EXPECT_EQ(k.bytes[0], '\x1b') << k.name;
  }
}

TEST(TerminalCapabilities, OtherDetailsOfTheEntries) {
  TerminalCapabilities xterm = read_terminal_capabilities("xterm-256color", false);
  EXPECT_EQ(xterm.keypad_off, "\x1b[?1l\x1b>");
  // The parameterised string is also kept as the parts around its number: "\x1b[" and "X" with 5
  // between them give "\x1b[5X", which erases five characters.
  EXPECT_EQ(xterm.erase_characters, "\x1b[%p1%dX");
  EXPECT_EQ(xterm.erase_characters_start, "\x1b[");
  EXPECT_EQ(xterm.erase_characters_end, "X");
  EXPECT_EQ(xterm.erase_line, "\x1b[K");
  EXPECT_EQ(xterm.erase_below, "\x1b[J");
  EXPECT_EQ(xterm.line_drawing_off, "\x1b(B");
  EXPECT_EQ(key(xterm, "kf12"), "\x1b[24~");
  // The 5 after the semicolon is xterm's modifier for Ctrl; rxvt marks it with a final ^ instead,
  // as in "\x1b[8^" below.
  EXPECT_EQ(key(xterm, "kNXT5"), "\x1b[6;5~");
  TerminalCapabilities rxvt = read_terminal_capabilities("rxvt-unicode-256color", false);
  EXPECT_EQ(key(rxvt, "kEND5"), "\x1b[8^");
  EXPECT_EQ(rxvt.keypad_off, "\x1b>");
  TerminalCapabilities screen = read_terminal_capabilities("screen", false);
  // Without the capability the split parts are empty too.
  EXPECT_EQ(screen.erase_characters, "");
  EXPECT_EQ(screen.erase_characters_start, "");
  EXPECT_EQ(screen.line_drawing_off, "\x0f");
}

// The entry is found here, so the missing cursor addressing comes from the entry itself and is not
// a default.
TEST(TerminalCapabilities, DumbTerminalHasNoCursorAddressing) {
  TerminalCapabilities c = read_terminal_capabilities("dumb", false);
  EXPECT_TRUE(c.entry);
  EXPECT_FALSE(c.cursor_addressing);
  EXPECT_TRUE(c.keys.empty());
  EXPECT_EQ(c.line_drawing_on, "");
}

TEST(TerminalCapabilities, MissingOrUnknownTermKeepsTheXtermDefaults) {
  // The cast gives the list one element type; a bare nullptr beside string literals would not
  // deduce.
  for (const char* term : {static_cast<const char*>(nullptr), "", "no-such-terminal-xyz"}) {
    SCOPED_TRACE(term ? term : "(unset)");
    TerminalCapabilities c = read_terminal_capabilities(term, false);
    EXPECT_FALSE(c.entry);
    // An unidentified terminal is taken to address the cursor, unlike dumb, whose entry says
    // otherwise.
    EXPECT_TRUE(c.cursor_addressing);
    EXPECT_EQ(c.keypad_on, "") << "today's terminals are never switched to keypad mode";
    EXPECT_EQ(c.cursor_normal, "\x1b[4 q");
    EXPECT_EQ(c.cursor_insert, "\x1b[2 q");
    EXPECT_EQ(c.cursor_shape_reset, "\x1b[0 q");
    EXPECT_EQ(c.cursor_colour_start, "");
    EXPECT_FALSE(c.direct_colour);
    EXPECT_EQ(c.line_drawing_on, "\x1b(0");
    EXPECT_TRUE(c.keys.empty());
  }
  // A failed lookup leaves the next one working.
  EXPECT_TRUE(read_terminal_capabilities("xterm-256color", false).entry);
}

// A name must match by more than its first letters: st and st-256color are st, but stv52 is other.
TEST(TerminalCapabilities, FamilyFromTerm) {
  struct Case {
    const char* term;
    bool tmux;
    TerminalFamily family;
  } cases[] = {
      {"xterm", false, TerminalFamily::xterm},
      {"vte-256color", false, TerminalFamily::vte},
      {"gnome-256color", false, TerminalFamily::vte},
      {"rxvt-unicode", false, TerminalFamily::rxvt},
      {"st", false, TerminalFamily::st},
      {"st-256color", false, TerminalFamily::st},
      {"stv52", false, TerminalFamily::other},
      {"tmux", false, TerminalFamily::tmux},
      {"screen.xterm", false, TerminalFamily::screen},
      {"screen", true, TerminalFamily::tmux},
      {"linux", false, TerminalFamily::linux_console},
      {"vt100", false, TerminalFamily::other},
  };
  for (const Case& c : cases) EXPECT_EQ(terminal_family(c.term, c.tmux), c.family) << c.term;
}

}  // namespace
}  // namespace kestrin::platform
