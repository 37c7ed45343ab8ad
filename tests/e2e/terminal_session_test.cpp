// SPDX-License-Identifier: MIT
// The real program in an 80x25 pseudo-terminal, its screen read back through
// a terminal emulator: what a user sees, and what is left on disk.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "support/process.h"
#include "support/pty_terminal.h"
#include "support/temp_dir.h"
#include "support/tube_example.h"

namespace kestrin::testing {
namespace {

using namespace std::chrono_literals;

// Bare components to hold against the emulator's colours. It has no palette index or default flag,
// so a match speaks about the shade shown and nothing else.
struct Rgb {
  int red, green, blue;
};
// The PC palette as the program sends it in 24-bit colour.
constexpr Rgb kBlue{0x00, 0x00, 0xAA}, kWhite{0xAA, 0xAA, 0xAA}, kBrightWhite{0xFF, 0xFF, 0xFF},
    kYellow{0xFF, 0xFF, 0x55}, kBlack{0, 0, 0}, kCyan{0x00, 0xAA, 0xAA}, kRed{0xAA, 0x00, 0x00};

// Compares the three components exactly. The index and is_default members of CellColour take no
// part, so this cannot tell a default colour from a set one of the same shade.
bool same(const CellColour& c, Rgb rgb) {
  return c.red == rgb.red && c.green == rgb.green && c.blue == rgb.blue;
}
// Drops b to its components and goes through the overload above, so two cells match when they look
// alike, however each colour was set.
bool same(const CellColour& a, const CellColour& b) {
  return same(a, Rgb{b.red, b.green, b.blue});
}

// Each test calls start() first, then types through the helpers, waits for a text that proves the
// program has got that far, and only then reads cells. Rows and columns count from 1, while substr
// and find on a row's text count from 0, so column 15 is index 14.
class Session : public ::testing::Test {
 protected:
  TempDir dir;
  // Null until start(). It is declared after dir and so destroyed before it: the directory
  // outlives the terminal that works in it. Another start() in the same test replaces the terminal
  // but keeps the directory and its files.
  std::unique_ptr<PtyTerminal> t;

  void start() {
    PtyOptions options;
    options.argv = {kestrin_binary()};
    // COLORTERM makes the program send 24-bit colours, which the exact comparisons with the
    // palette above need. The UTF-8 locale keeps the double-line frame, which a 7-bit locale would
    // turn into single lines.
    options.env = {"COLORTERM=truecolor", "TERM=xterm-256color", "LC_ALL=C.UTF-8"};
    options.directory = dir.path();
    t = std::make_unique<PtyTerminal>(options);
    ASSERT_TRUE(t->wait_for_text("Enter Abbreviated Tube Name"));
  }
  const VirtualTerminal& screen() { return t->screen(); }

  // The text at (row, column) in the given colours, cell by cell. A blank
  // shows nothing of its foreground (an erased cell keeps whatever foreground
  // the terminal had in force): blanks are compared by glyph and background.
  void expect_text(int row, int column, const std::string& text, Rgb fg, Rgb bg) {
    for (std::size_t i = 0; i < text.size(); ++i) {
      const int at = column + static_cast<int>(i);
      ScreenCell cell = screen().cell(row, at);
      // The text holds one code page 437 byte for each cell. The cast matters for the frame: a
      // plain char may be signed, and "\xC9" would then compare as -55 instead of 201.
      EXPECT_EQ(cell.code, static_cast<unsigned char>(text[i]))
          << "row " << row << " column " << at << " of \"" << text << "\"";
      if (text[i] != ' ') {
        EXPECT_TRUE(same(cell.foreground, fg)) << "foreground at " << row << "," << at;
      }
      EXPECT_TRUE(same(cell.background, bg)) << "background at " << row << "," << at;
    }
  }
  void type_line(const std::string& line) {
    // Enter is a carriage return, as a terminal sends it.
    t->write(line + "\r");
    t->pump(30ms);
  }
  // Types screens 1-4 up to (not including) answer `stop`.
  void type_answers(std::size_t stop = 15) {
    const auto& answers = example_answers();
    // Counts from the first answer, so this fits a program that still stands at screen 1; tests
    // already further on loop over the remaining indices themselves. The default of 15 types
    // indices 0 to 14. There is no bounds check: stop must not exceed the number of answers.
    for (std::size_t i = 0; i < stop; ++i) type_line(answers[i]);
  }
  void reach_menu() {
    type_answers();
    ASSERT_TRUE(t->wait_for_text("Select Entry"));
  }
};

TEST_F(Session, FirstScreenLayoutAndColours) {
  start();
  expect_text(2, 29, "Kestrin", kBrightWhite, kBlue);
  expect_text(3, 39, "for", kBrightWhite, kBlue);
  expect_text(4, 26, "Velmor Version 2.0  (c) 2026", kBrightWhite, kBlue);
  expect_text(9, 25, "ENTER FOLLOWING TUBE PARAMETERS", kYellow, kBlue);
  expect_text(11, 15, "Enter Abbreviated Tube Name for DOS ASCII Data File", kBrightWhite, kBlue);
  expect_text(14, 15, "? ", kBrightWhite, kBlue);
  expect_text(23, 19, "Kestrin: vacuum tube data entry for Velmor", kWhite, kBlue);
  EXPECT_EQ(screen().cursor_row(), 14);
  // The prompt "? " takes columns 15 and 16, so typing starts at 17.
  EXPECT_EQ(screen().cursor_column(), 17);
  EXPECT_TRUE(screen().cursor_visible());
  // The whole screen was cleared to blue, row 25 included.
  for (int row : {1, 12, 24, 25})
    for (int column : {1, 40, 80}) EXPECT_TRUE(same(screen().cell(row, column).background, kBlue));
}

// Walks through the screens, stopping at each to look. Answers 0 and 1 belong to screen 1, 2 to 5
// to the second, 6 to 9 to the third and 10 to 14 to the last.
TEST_F(Session, LaterScreensShowPromptsAndTypingInWhiteOnBlue) {
  start();
  type_answers(2);
  ASSERT_TRUE(t->wait_for_text("Max DC Plate Voltage"));
  expect_text(5, 15, "Max DC Plate Voltage", kWhite, kBlue);
  expect_text(7, 15, "? ", kWhite, kBlue);
  type_answers(0);
  // Sent without Enter so that the echo can be examined while the line is still open. It stands
  // for answer 2, which is why the loop below resumes at 3.
  t->write("4000");
  ASSERT_TRUE(t->wait_for_text("? 4000"));
  expect_text(7, 17, "4000", kWhite, kBlue);
  t->write("\r");
  const auto& a = example_answers();
  for (std::size_t i = 3; i < 6; ++i) type_line(a[i]);
  ASSERT_TRUE(t->wait_for_text("Enter Cath-Grid Capacitance in pF"));
  expect_text(5, 15, "Enter Cath-Grid Capacitance in pF", kWhite, kBlue);
  for (std::size_t i = 6; i < 10; ++i) type_line(a[i]);
  ASSERT_TRUE(t->wait_for_text("Enter the 8 IB (Amps) Data Points Lowest to Highest"));
  expect_text(3, 15, "Enter the 8 IB (Amps) Data Points Lowest to Highest", kWhite, kBlue);
  // Stops before answer 14: giving it would complete the last screen and bring up the menu over
  // the prompts checked next.
  for (std::size_t i = 10; i < 14; ++i) type_line(a[i]);
  ASSERT_TRUE(t->wait_for_text("Enter the 8 corresponding Grid Current @ EBHi"));
  expect_text(19, 15, "Enter the 8 corresponding Grid Current @ EBHi", kWhite, kBlue);
  expect_text(21, 15, "? ", kWhite, kBlue);
  expect_text(23, 19, "Kestrin: vacuum tube data entry for Velmor", kWhite, kBlue);
}

TEST_F(Session, RefusedLineAtRow21MovesTheScreen) {
  start();
  type_answers(14);
  ASSERT_TRUE(t->wait_for_text("? .0625"));
  // Three values where the prompt asks for eight, so the whole line is refused.
  type_line("1,2,3");
  ASSERT_TRUE(t->wait_for_text("Redo from start"));
  EXPECT_EQ(screen().row_text(21).substr(14), "? 1,2,3");
  // Compares the 15 characters of the message and leaves out whatever else the row shows.
  EXPECT_EQ(screen().row_text(23).substr(0, 15), "Redo from start");
  EXPECT_EQ(screen().row_text(24), "?");
  EXPECT_EQ(screen().cursor_row(), 24);
  // The new prompt starts at column 1, not 15, so the cursor stands at 3. The row's text above is
  // "?" without its blank because row_text drops trailing blanks.
  EXPECT_EQ(screen().cursor_column(), 3);
  // The whole line again, now at row 24; then the menu.
  type_line(example_answers()[14]);
  EXPECT_TRUE(t->wait_for_text("Select Entry"));
}

TEST_F(Session, CtrlTShowsAndHidesTheKeyLine) {
  start();
  t->write("\x14");
  ASSERT_TRUE(t->wait_for_text("10"));
  std::string keys = screen().row_text(25);
  // Each key has a field of eight columns: key 1 at index 0, key 2 at 8, key 9 at 64, and so key
  // 10 at 72.
  for (int k = 1; k <= 9; ++k) EXPECT_EQ(keys[static_cast<std::size_t>((k - 1) * 8)], '0' + k);
  EXPECT_EQ(keys.substr(72, 2), "10");
  EXPECT_EQ(screen().cursor_row(), 14);
  t->write("\x14");
  EXPECT_TRUE(t->wait_until([&] { return screen().row_text(25).empty(); }));
}

TEST_F(Session, CtrlCBreaksAndRestoresTheTerminal) {
  start();
  t->write("abc\x03");
  ASSERT_TRUE(t->wait_for_text("Hit any key to return to system"));
  EXPECT_EQ(screen().row_text(14).substr(14), "? abc*Break*");
  EXPECT_EQ(screen().row_text(15), "Hit any key to return to system");
  // It waits for a key.
  t->pump(400ms);
  // Still running after the pause with no key sent, so the exit below is the key's doing.
  EXPECT_FALSE(t->exited());
  ASSERT_TRUE(t->type_until_exit("x"));
  EXPECT_EQ(t->exit_code(), 0);
  EXPECT_TRUE(same_settings(t->initial_settings(), t->settings()));
  EXPECT_TRUE(screen().cursor_visible());
  EXPECT_EQ(screen().cursor_row(), 16);
}

TEST_F(Session, TerminateWhileWaitingRestoresTheTerminal) {
  start();
  t->write("12");
  ASSERT_TRUE(t->wait_for_text("? 12"));
  // Shows that the program did change the settings; without this the comparison after the signal
  // would also pass if they had never been touched.
  EXPECT_FALSE(same_settings(t->initial_settings(), t->settings()));
  kill(t->pid(), SIGTERM);
  ASSERT_TRUE(t->wait_for_exit());
  // The process must end by the signal itself, not by an ordinary exit after cleaning up, so that
  // its parent sees the true cause.
  EXPECT_EQ(t->exit_signal(), SIGTERM);
  EXPECT_TRUE(same_settings(t->initial_settings(), t->settings()));
  EXPECT_TRUE(screen().cursor_visible());
}

TEST_F(Session, MenuFrameAndLabels) {
  start();
  reach_menu();
  // The corner and the bars after it fill columns 18 to 32, right up to the title at 33. The bytes
  // are code page 437 double-line characters.
  expect_text(8, 18, "\xC9\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD", kBrightWhite,
              kBlack);
  expect_text(8, 33, " Select Entry ", kBrightWhite, kBlack);
  expect_text(8, 62, "\xBB", kBrightWhite, kBlack);
  expect_text(16, 18, "\xC8", kBrightWhite, kBlack);
  expect_text(16, 62, "\xBC", kBrightWhite, kBlack);
  // Inside each side line one black column remains, 19 and 61; the cyan panel runs from 20 to 60.
  for (int row = 9; row <= 15; ++row) {
    expect_text(row, 18, "\xBA", kBrightWhite, kBlack);
    expect_text(row, 62, "\xBA", kBrightWhite, kBlack);
    EXPECT_TRUE(same(screen().cell(row, 19).background, kBlack));
    EXPECT_TRUE(same(screen().cell(row, 61).background, kBlack));
    EXPECT_TRUE(same(screen().cell(row, 20).background, kCyan));
    EXPECT_TRUE(same(screen().cell(row, 60).background, kCyan));
  }
  expect_text(11, 36, "S", kRed, kCyan);
  expect_text(11, 37, "ave File", kBlack, kCyan);
  expect_text(12, 36, "N", kRed, kCyan);
  expect_text(12, 37, "ew  File", kBlack, kCyan);
  expect_text(13, 36, "E", kRed, kCyan);
  expect_text(13, 37, "xit Prog", kBlack, kCyan);
  EXPECT_TRUE(same(screen().cell(1, 1).background, kBlue));
  EXPECT_FALSE(screen().cursor_visible());
}

TEST_F(Session, SaveTwiceNewTubeAndExit) {
  start();
  reach_menu();
  // Reads the file again until it matches or the wait runs out, since the save happens some time
  // after the key is written.
  auto saved = [&](const char* name, const std::string& content) {
    return t->wait_until([&] { return read_file(dir.file(name)) == content; });
  };
  t->write("s");
  EXPECT_TRUE(saved("X500.TUB", example_file()));
  // Spoils the saved file first; otherwise the check after "S" would pass on what the first save
  // left, even if the capital letter did nothing.
  write_file(dir.file("X500.TUB"), "stale content that is longer than nothing");
  t->write("S");
  EXPECT_TRUE(saved("X500.TUB", example_file()));
  // Keys that are not commands do nothing.
  t->write("x\x1b[A\x1bOP");
  t->pump(200ms);
  EXPECT_FALSE(t->exited());
  t->write("n");
  ASSERT_TRUE(t->wait_for_text("Enter Abbreviated Tube Name"));
  expect_text(2, 29, "Kestrin", kBrightWhite, kBlue);
  EXPECT_FALSE(screen().contains("Select Entry"));
  type_line("Y600");
  type_answers(0);
  const auto& a = example_answers();
  for (std::size_t i = 1; i < a.size(); ++i) type_line(a[i]);
  ASSERT_TRUE(t->wait_for_text("Select Entry"));
  t->write("s");
  std::string y600 = example_file();
  // Six characters, the name with both quotes, give way to six.
  y600.replace(y600.find("\"X500\""), 6, "\"Y600\"");
  EXPECT_TRUE(saved("Y600.TUB", y600));
  EXPECT_EQ(read_file(dir.file("X500.TUB")), example_file());
  t->write("e");
  ASSERT_TRUE(t->wait_for_exit());
  EXPECT_EQ(t->exit_code(), 0);
  // The menu stays; the cursor stands below its last printed line.
  EXPECT_TRUE(screen().contains(" Select Entry "));
  EXPECT_TRUE(screen().contains("Exit Prog"));
  EXPECT_TRUE(screen().cursor_visible());
  EXPECT_EQ(screen().cursor_row(), 14);
  EXPECT_EQ(screen().cursor_column(), 1);
  EXPECT_TRUE(same_settings(t->initial_settings(), t->settings()));
}

TEST_F(Session, ArithmeticFaultReportsAndWaitsForAKey) {
  start();
  const auto& a = example_answers();
  for (std::size_t i = 0; i < 10; ++i) type_line(a[i]);
  // The first two points are equal, .125 and .125, instead of rising, and this leads to the
  // division by zero. The remaining answers are still typed before the report is awaited.
  type_line(".125,.125,.375,.5,.625,.75,.875,1");
  for (std::size_t i = 11; i < a.size(); ++i) type_line(a[i]);
  ASSERT_TRUE(t->wait_for_text("Hit any key to return to system"));
  EXPECT_TRUE(screen().contains("Division by zero in module KESTRINE at address "));
  EXPECT_FALSE(screen().contains("Select Entry"));
  ASSERT_TRUE(t->type_until_exit(" "));
  // A fault ends with 255, whereas the break in the Ctrl-C test ends with 0.
  EXPECT_EQ(t->exit_code(), 255);
  EXPECT_FALSE(std::filesystem::exists(dir.file("X500.TUB")));
  EXPECT_TRUE(same_settings(t->initial_settings(), t->settings()));
}

// The stop writes its texts in the colours last set, whatever colours the
// cells they land on had; the report line blanks the rest of its row.
TEST_F(Session, StopTextsCanBeReadWhereverTheStopHappens) {
  struct Case {
    const char* where;
    std::vector<std::string> texts;
  } cases[] = {
      {"screen 1, Ctrl-C", {"*Break*", "Hit any key to return to system"}},
      {"screen 2, Ctrl-C", {"*Break*", "Hit any key to return to system"}},
      {"screen 4, division by zero",
       {"Division by zero in module KESTRINE at address ", "Hit any key to return to system"}},
      {"menu, failed save",
       {"Path not found in module KESTRINE at address ", "Hit any key to return to system"}},
  };
  const auto& a = example_answers();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    start();
    // The label does double duty: it names the case in failure messages and selects the keys that
    // provoke the stop.
    std::string where = c.where;
    if (where == "screen 1, Ctrl-C") {
      t->write("abc\x03");
    } else if (where == "screen 2, Ctrl-C") {
      type_answers(2);
      ASSERT_TRUE(t->wait_for_text("Max DC Plate Voltage"));
      t->write("12\x03");
    } else if (where == "screen 4, division by zero") {
      for (std::size_t i = 0; i < a.size(); ++i)
        type_line(i == 10 ? ".125,.125,.375,.5,.625,.75,.875,1" : a[i]);
    } else {
      // The name reads NOSUCH\X, a file in a directory that does not exist, so the failure comes
      // at the save and not while typing.
      type_line("NOSUCH\\X");
      for (std::size_t i = 1; i < a.size(); ++i) type_line(a[i]);
      ASSERT_TRUE(t->wait_for_text("Select Entry"));
      t->write("s");
    }
    ASSERT_TRUE(t->wait_for_text("Hit any key to return to system"));
    for (const std::string& text : c.texts) {
      // Ends at 26 if no row holds the text, which the assertion below catches before the row is
      // read.
      int row = 1;
      while (row <= 25 && screen().row_text(row).find(text) == std::string::npos) ++row;
      ASSERT_LE(row, 25) << text;
      std::string shown = screen().row_text(row);
      int first = static_cast<int>(shown.find(text)) + 1;
      bool report = text.find(" in module ") != std::string::npos;
      // The report runs to the end of what the row shows: nothing older stands behind it.
      int last =
          report ? static_cast<int>(shown.size()) : first + static_cast<int>(text.size()) - 1;
      if (report) {
        // The address after the text takes nine characters and must end the visible row; anything
        // longer would be remains of what stood there before.
        EXPECT_EQ(shown.size(), text.size() + 9) << shown;
      }
      for (int column = first; column <= last; ++column) {
        ScreenCell cell = screen().cell(row, column);
        // Equal colours would leave the text present in the cells but invisible.
        EXPECT_FALSE(same(cell.foreground, cell.background))
            << "\"" << text << "\" at row " << row << " column " << column;
      }
      if (report) {
        for (int column = last + 1; column <= 80; ++column)
          EXPECT_TRUE(
              same(screen().cell(row, column).background, screen().cell(row, first).background))
              << "the rest of the report's row, column " << column;
      }
    }
    // Ends this run before the next case replaces the terminal.
    ASSERT_TRUE(t->type_until_exit(" "));
  }
}

TEST_F(Session, DeviceNamesShowTheRecordsOnTheScreen) {
  // The names are taken with or without the colon and in either case.
  for (const char* device : {"SCRN:", "CONS:", "con"}) {
    SCOPED_TRACE(device);
    start();
    type_line(device);
    const auto& a = example_answers();
    for (std::size_t i = 1; i < a.size(); ++i) type_line(a[i]);
    ASSERT_TRUE(t->wait_for_text("Select Entry"));
    t->write("s");
    EXPECT_TRUE(t->wait_for_text(".125,.25,40,-4,-5,-3.5,.0625,.0306,.0314,.0154", 2000ms));
    EXPECT_TRUE(screen().contains("\"AIR\""));
    t->write("e");
    ASSERT_TRUE(t->wait_for_exit());
    EXPECT_EQ(t->exit_code(), 0);
    // Counts the directory's entries: none may exist, so the records went to the screen and no
    // file was created under the device's name.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                            std::filesystem::directory_iterator()),
              0);
  }
}

}  // namespace
}  // namespace kestrin::testing
