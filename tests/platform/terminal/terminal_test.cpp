// SPDX-License-Identifier: MIT
// The display and the keyboard end to end: this test binary, started again
// in a pseudo-terminal, plays a small program on them.
#include "platform/terminal/terminal.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <string>

#include "platform/keyboard/keyboard.h"
#include "platform/process/signals.h"
#include "support/process.h"
#include "support/pty_terminal.h"

namespace kestrin::platform {

int run_child(std::string_view mode);

namespace {

// ---------------------------------------------------------------------------
// The program in the pseudo-terminal

DisplayGrid child_grid;

void put_text(int row, std::string_view text) {
  for (std::size_t c = 0; c < kDisplayColumns; ++c)
    child_grid[row - 1][c] = {static_cast<std::uint8_t>(c < text.size() ? text[c] : ' '), 0x1E};
}

}  // namespace

// Shows where the cursor was at start, then each key as "key character scan"
// and the printable ones typed so far, until q; b beeps. Other modes die in the way named.
int run_child(std::string_view mode) {
  rlimit no_core{0, 0};
  setrlimit(RLIMIT_CORE, &no_core);
  for (auto& row : child_grid)
    for (DisplayCell& cell : row) cell = {' ', 7};
  install_signal_handlers();
  TerminalStart start = terminal_start();
  put_text(1, "start " + std::to_string(start.cursor_row) + "," +
                  std::to_string(start.cursor_column) +
                  " in=" + std::to_string(start.stdin_is_terminal) +
                  " out=" + std::to_string(start.stdout_is_terminal) +
                  " display=" + std::to_string(start.has_display));
  terminal_present(child_grid, 3, 1, CursorStyle::underline);
  if (mode == "segv") raise(SIGSEGV);
  if (mode == "abort") std::abort();
  if (mode == "probe") {
    bool no_keyboard = start.stdin_is_terminal || !keyboard_read(true).has_value();
    terminal_restore(5, 1);
    return (start.has_display ? 1 : 0) | (start.stdin_is_terminal ? 2 : 0) |
           (start.stdout_is_terminal ? 4 : 0) | (no_keyboard ? 8 : 0);
  }
  std::string typed;
  for (;;) {
    std::optional<PcKey> key = keyboard_read(true);
    if (!key) {
      if (keyboard_gone()) break;
      terminal_present(child_grid, 3, 1, CursorStyle::underline);  // a resize, a continue
      continue;
    }
    if (key->character == 'q') break;
    if (key->character == 'b') terminal_beep();
    put_text(2, "key " + std::to_string(key->character) + " " + std::to_string(key->scan));
    if (key->character >= 32 && key->character < 127) typed += static_cast<char>(key->character);
    put_text(3, "typed " + typed);
    terminal_present(child_grid, 3, 1, CursorStyle::underline);
  }
  terminal_restore(5, 1);
  return 0;
}

namespace {

// ---------------------------------------------------------------------------
// The tests

using testing::PtyOptions;
using testing::PtyTerminal;

std::string self_path() {
  char path[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  return n > 0 ? std::string(path, static_cast<std::size_t>(n)) : std::string();
}

// The child, started by a shell that first runs the given commands.
PtyOptions child(std::string mode, std::string before = "", int rows = 25, int columns = 80) {
  PtyOptions options;
  options.argv = {
      "/bin/sh", "-c",
      before + (before.empty() ? "" : "; ") + "exec " + testing::emulator_prefix() + "\"$0\"",
      self_path()};
  options.env = {"KESTRIN_TERMINAL_CHILD=" + mode, "COLORTERM=truecolor", "TERM=xterm-256color",
                 "LC_ALL=C.UTF-8"};
  options.rows = rows;
  options.columns = columns;
  return options;
}

TEST(Terminal, StartFindsTheCursorKeysArriveRawAndRestoreIsExact) {
  PtyTerminal t(child("echo", "printf '\\n\\n\\n   '"));
  ASSERT_TRUE(t.wait_for_text("start 4,4 in=1 out=1 display=1")) << t.screen().row_text(1);
  struct Key {
    std::string_view bytes, shown;
  } keys[] = {
      {"\x1b[A", "key 0 72"}, {"\x03", "key 3 0"},   // Ctrl-C is a key, not a signal
      {"\x13", "key 19 0"},   {"\x11", "key 17 0"},  // Ctrl-S, Ctrl-Q: no flow control
      {"\x1c", "key 28 0"},   {"\x1a", "key 26 0"},  // Ctrl-\, Ctrl-Z: no signals
      {"\r", "key 13 28"},    {"\xc3\xa9", "key 130 0"},
      {"\x1b", "key 27 1"},   {"\x1b[1;5D", "key 0 115"},
  };
  for (const Key& k : keys) {
    t.write(k.bytes);
    EXPECT_TRUE(t.wait_for_text(k.shown)) << k.shown << " shows " << t.screen().row_text(2);
  }
  EXPECT_EQ(t.screen().cell(2, 1).background.red, 0x00);
  EXPECT_EQ(t.screen().cell(2, 1).background.blue, 0xAA);
  t.write("q");
  ASSERT_TRUE(t.wait_for_exit());
  EXPECT_EQ(t.exit_code(), 0);
  EXPECT_TRUE(testing::same_settings(t.initial_settings(), t.settings()));
  EXPECT_TRUE(t.screen().cursor_visible());
  EXPECT_EQ(t.screen().cursor_row(), 5);
  EXPECT_EQ(t.screen().cursor_column(), 1);
  EXPECT_EQ(t.screen().row_text(2), "key 0 115") << "content kept";
  EXPECT_EQ(t.screen().scrolled_lines(), 0);
}

TEST(Terminal, KeysTypedBeforeThePositionReportAreKept) {
  PtyTerminal t(child("echo"));
  t.write("ab");  // before the program runs: ahead of the terminal's answer
  t.write("\x1b[A");
  ASSERT_TRUE(t.wait_for_text("key 0 72"));
  EXPECT_EQ(t.screen().row_text(3), "typed ab");
  EXPECT_TRUE(t.screen().row_text(1).starts_with("start 1,")) << t.screen().row_text(1);
}

// Started too small, the program shows the notice; grown while it waits for
// a key, it draws the whole grid at once, no key typed.
TEST(Terminal, ResizeWhileWaitingForAKeyRepaints) {
  PtyTerminal t(child("echo", "", 10, 40));
  ASSERT_TRUE(t.wait_for_text("this one is 40x10."));
  t.resize(25, 80);
  // Everything drawn again: no cell is left in the notice's default colours.
  auto grid_everywhere = [&] {
    for (int row = 1; row <= 25; ++row)
      for (int column = 1; column <= 80; ++column)
        if (t.screen().cell(row, column).background.is_default) return false;
    return true;
  };
  EXPECT_TRUE(t.wait_until([&] {
    return t.screen().row_text(1) == "start 1,1 in=1 out=1 display=1" &&
           t.screen().cursor_visible() && t.screen().cursor_row() == 3 && grid_everywhere();
  })) << t.screen().row_text(1);
  EXPECT_FALSE(t.screen().contains("Kestrin needs"));
}

// Each character without a code page 437 form is a key without a function,
// for the line editor to refuse with a beep and the menu to ignore; the beep
// asked for sounds with the next present, once per beep.
TEST(Terminal, CharactersWithoutCodePage437FormAreKeysWithoutAFunction) {
  PtyTerminal t(child("echo"));
  ASSERT_TRUE(t.wait_for_text("start 1,1"));
  t.write("\xe2\x82\xac");  // the euro sign
  ASSERT_TRUE(t.wait_for_text("key 0 255"));
  t.write("z");
  ASSERT_TRUE(t.wait_for_text("key 122 0"));
  EXPECT_EQ(t.screen().bells(), 0);
  t.write("b");
  ASSERT_TRUE(t.wait_for_text("key 98 0"));
  EXPECT_EQ(t.screen().bells(), 1);
}

TEST(Terminal, EveryWayOutRestoresTheTerminal) {
  struct Way {
    std::string mode;
    int sent;  // 0: the program dies by itself
    int dies_by;
  } ways[] = {
      {"echo", SIGTERM, SIGTERM}, {"echo", SIGINT, SIGINT}, {"echo", SIGHUP, SIGHUP},
      {"echo", SIGQUIT, SIGQUIT}, {"segv", 0, SIGSEGV},     {"abort", 0, SIGABRT},
  };
  for (const Way& way : ways) {
    PtyTerminal t(child(way.mode));
    ASSERT_TRUE(t.wait_for_text("start")) << way.mode;
    if (way.sent != 0) kill(t.pid(), way.sent);
    ASSERT_TRUE(t.wait_for_exit()) << way.mode;
    EXPECT_EQ(t.exit_signal(), way.dies_by) << way.mode << " " << way.sent;
    EXPECT_TRUE(testing::same_settings(t.initial_settings(), t.settings())) << way.dies_by;
    EXPECT_TRUE(t.screen().cursor_visible()) << way.dies_by;
    EXPECT_TRUE(t.screen().contains("start")) << way.dies_by;
  }
}

// Too small, the terminal shows only the notice while the run goes on in the
// grid: keys change it but send nothing. Large enough, the whole grid shows,
// with what was typed meanwhile.
TEST(Terminal, SmallTerminalShowsTheNoticeAndResizeRepaints) {
  PtyTerminal t(child("echo", "", 10, 40));
  ASSERT_TRUE(t.wait_for_text("this one is 40x10."));
  EXPECT_EQ(t.screen().scrolled_lines(), 0);
  EXPECT_FALSE(t.screen().contains("start"));
  std::size_t before = t.bytes_written();
  t.write("ac");
  // The wait for the keys' effect is the repaint below; while small there is
  // nothing to see, so this only gives the keys time to be read.
  t.pump(std::chrono::milliseconds(100));
  EXPECT_LT(t.bytes_written() - before, 100u) << "keys in the grid, not on the notice";

  t.resize(25, 80);
  t.write("d");
  ASSERT_TRUE(t.wait_for_text("typed acd"));
  EXPECT_TRUE(t.wait_for_text("key 100 0"));
  EXPECT_EQ(t.screen().row_text(1), "start 1,1 in=1 out=1 display=1");
  EXPECT_FALSE(t.screen().contains("Kestrin needs"));
  EXPECT_EQ(t.screen().scrolled_lines(), 0);
  EXPECT_EQ(t.screen().cell(25, 80).code, 32);
}

TEST(Terminal, RedirectedStreamsChooseTheDisplay) {
  struct Case {
    std::string redirect;
    int expected;  // 1 display, 2 stdin terminal, 4 stdout terminal, 8 no keyboard
    bool shown;
  } cases[] = {
      {"", 1 | 2 | 4 | 8, true},
      {"exec >/dev/null", 1 | 2 | 8, true},  // the terminal on standard input
      {"exec </dev/null", 1 | 4 | 8, true},
      {"exec </dev/null >/dev/null", 8, false},
  };
  for (const Case& c : cases) {
    PtyTerminal t(child("probe", c.redirect));
    ASSERT_TRUE(t.wait_for_exit()) << c.redirect;
    EXPECT_EQ(t.exit_code(), c.expected) << c.redirect;
    EXPECT_EQ(t.screen().contains("start"), c.shown) << c.redirect;
    EXPECT_TRUE(testing::same_settings(t.initial_settings(), t.settings())) << c.redirect;
  }
}

}  // namespace
}  // namespace kestrin::platform

// Started with KESTRIN_TERMINAL_CHILD set, the binary is the program under
// test instead of the tests (after static initialisation, unlike a hook in a
// static initialiser).
int main(int argc, char** argv) {
  if (const char* mode = std::getenv("KESTRIN_TERMINAL_CHILD"))
    return kestrin::platform::run_child(mode);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
