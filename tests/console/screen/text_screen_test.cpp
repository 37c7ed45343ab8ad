// SPDX-License-Identifier: MIT
#include "console/screen/text_screen.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "console/errors/run_error.h"
#include "console/input/key_poll.h"
#include "console/screen/colours.h"
#include "console/screen/display.h"
#include "console/screen/edit_command.h"
#include "console/screen/keys.h"
#include "console/screen/print.h"
#include "console/screen/standard_output.h"
#include "console/screen/start_up.h"
#include "console/screen/text_functions.h"
#include "console/stop/end_program.h"
#include "platform/keyboard/keyboard.h"
#include "platform/keyboard/scan_codes.h"
#include "platform/process/standard_streams.h"
#include "support/temp_dir.h"

namespace kestrin {
namespace {

// A screen on the display (no terminal behind it in the test), activated,
// with every cell holding a marker so that writes and scrolls show.
class TextScreenTest : public ::testing::Test {
 protected:
  // The redirection flags are forced off after init_console, so whatever the test process has as
  // standard input and output does not decide where the tests print.
  void SetUp() override {
    init_console();
    text_screen.input_redirected = false;
    text_screen.output_redirected = false;
    text_screen.activated = true;
    mark_rows();
  }

  // Row r is filled with the letter 'A' + r - 1 in attribute r.
  static void mark_rows() {
    // Row 3, for example, holds 'C' in attribute 3. After one scroll row 1 reads 'B', and a cell
    // that moved still carries its old row number as its attribute.
    for (int r = 1; r <= kScreenRows; ++r)
      for (Cell& cell : text_screen.grid[r - 1])
        cell = {static_cast<std::uint8_t>('A' + r - 1), static_cast<std::uint8_t>(r)};
  }

  // Rows and columns count from 1 here and from 0 in the grid. Column 81, the pending wrap, is a
  // cursor position without a cell and must not be passed.
  static Cell cell(int row, int column) { return text_screen.grid[row - 1][column - 1]; }

  // Gives the 80 character codes of a row without their colours; attributes need cell().
  static std::string row_text(int row) {
    std::string text;
    for (Cell c : text_screen.grid[row - 1]) text += static_cast<char>(c.code);
    return text;
  }

  // Sets the cursor fields directly, without the checks of locate(). That is how a test can start
  // from column 81, which locate() refuses.
  static void place(int row, int column) {
    text_screen.cursor_row = row;
    text_screen.cursor_column = column;
  }

  static std::pair<int, int> cursor() {
    return {text_screen.cursor_row, text_screen.cursor_column};
  }
};

// Only a RunError becomes a return value; any other exception passes through and fails the test.
// An action that returns normally gives kNoError.
ErrorNumber error_of(const std::function<void()>& action) {
  try {
    action();
  } catch (const RunError& e) {
    return e.code;
  }
  return kNoError;
}

std::string stdout_of(const std::function<void()>& action) {
  ::testing::internal::CaptureStdout();
  action();
  // The flush has to come before the capture ends, or bytes still buffered would be missing from
  // the result.
  platform::stdout_flush();
  return ::testing::internal::GetCapturedStdout();
}

TEST_F(TextScreenTest, ControlCodesMoveTheCursor) {
  // Each entry gives the starting cursor, the code and the expected cursor. Tab stops lie at
  // columns 9, 17 and so on: a tab from column 8 writes one blank, from 9 it goes on to 17, and
  // from 80 it stops in the pending wrap at 81. From 81 the wrap happens first, so the tab ends at
  // column 9 of the next row.
  struct Row {
    int row, column;
    std::uint8_t code;
    int to_row, to_column;
  } rows[] = {
      {5, 10, 7, 5, 10},                                             // beep only
      {5, 1, 9, 5, 9},      {5, 8, 9, 5, 9},    {5, 9, 9, 5, 17},    // tab: at least one blank
      {5, 80, 9, 5, 81},    {5, 81, 9, 6, 9},                        // tab from the pending wrap
      {5, 10, 10, 6, 1},    {5, 10, 13, 6, 1},  {25, 5, 13, 24, 1},  // line ends
      {7, 7, 11, 1, 1},                                              // home
      {5, 10, 28, 5, 11},   {5, 80, 28, 6, 1},  {24, 80, 28, 24, 80}, {25, 80, 28, 25, 80},
      {25, 10, 28, 25, 11}, {5, 81, 28, 6, 1},                                             // right
      {5, 10, 29, 5, 9},    {5, 1, 29, 4, 80},  {1, 1, 29, 1, 1},     {25, 1, 29, 25, 1},  // left
      {5, 3, 30, 4, 3},     {1, 3, 30, 1, 3},   {25, 3, 30, 25, 3},                        // up
      {5, 3, 31, 6, 3},     {24, 3, 31, 24, 3}, {25, 3, 31, 25, 3},                        // down
  };
  for (const Row& r : rows) {
    // Some codes change the cells, as a line end on row 25 does, so the markers are laid again for
    // each entry.
    mark_rows();
    place(r.row, r.column);
    put_char(r.code);
    EXPECT_EQ(cursor(), std::make_pair(r.to_row, r.to_column))
        << "code " << int(r.code) << " from " << r.row << "," << r.column;
  }
}

TEST_F(TextScreenTest, TabWritesBlanksInTheCurrentColours) {
  // Red is 4 and light cyan is 11. The attribute takes the low three bits of the background, 3,
  // giving 3 * 16 + 4 = 52.
  set_color(kRed, kLightCyan);
  place(3, 6);
  put_char(9);
  // The tab goes from column 6 to the stop at 9, so it blanks columns 6 to 8 and leaves the marker
  // in column 9.
  for (int column = 6; column <= 8; ++column) EXPECT_EQ(cell(3, column), (Cell{32, 52}));
  EXPECT_EQ(cell(3, 9).code, 'C');
}

TEST_F(TextScreenTest, EveryOtherCodeIsAGlyph) {
  // The values sit around the codes that act (7, 9 to 13 and 28 to 31) and at both ends of the
  // byte range. Code 8 is drawn like a letter and does not step back.
  for (int code : {0, 6, 8, 14, 27, 32, 127, 255}) {
    place(5, 10);
    put_char(static_cast<std::uint8_t>(code));
    // No colour is set in this test, so 7 is the attribute left by init_console. The marker in row
    // 5 had attribute 5, which shows that the colour is written along with the glyph.
    EXPECT_EQ(cell(5, 10), (Cell{static_cast<std::uint8_t>(code), 7})) << code;
    EXPECT_EQ(cursor(), std::make_pair(5, 11)) << code;
  }
}

TEST_F(TextScreenTest, PendingWrapMovesOnlyAtTheNextCharacter) {
  place(4, 80);
  put_char('x');
  // Filling column 80 leaves the cursor at 81 on the same row. The move to row 5 waits for 'y',
  // which wraps first and is then written in column 1.
  EXPECT_EQ(cursor(), std::make_pair(4, 81));
  EXPECT_EQ(cell(5, 1).code, 'E');
  put_char('y');
  EXPECT_EQ(cell(4, 80).code, 'x');
  EXPECT_EQ(cell(5, 1).code, 'y');
  EXPECT_EQ(cursor(), std::make_pair(5, 2));
}

TEST_F(TextScreenTest, PrintLineFitsWrapsAndEnds) {
  // An entry gives the start, the length, the cells of the first and last character, and the final
  // cursor. From column 70 there is room for 80 - 70 + 1 = 11 characters, so 12 start on a fresh
  // row. A text of 100 fits on no row and is split into 80 and 20.
  struct Row {
    int row, column;
    std::size_t length;
    int first_row, first_column, last_row, last_column, end_row, end_column;
  } rows[] = {
      {3, 1, 80, 3, 1, 3, 80, 4, 1},    // fills the row, no blank row after it
      {3, 70, 11, 3, 70, 3, 80, 4, 1},  // fits exactly
      {3, 70, 12, 4, 1, 4, 12, 5, 1},   // does not fit: starts on the next row
      {3, 1, 100, 3, 1, 4, 20, 5, 1},   // wraps
      {3, 81, 1, 4, 1, 4, 1, 5, 1},     // from the pending wrap
  };
  for (const Row& r : rows) {
    mark_rows();
    place(r.row, r.column);
    std::string text(r.length, 'x');
    // Distinct end characters show where the text begins and ends. With length 1 both fall on the
    // same character, so '<' is put back below and expected at both places.
    text.front() = '<';
    text.back() = '>';
    if (r.length == 1) text.assign(1, '<');  // not = "<": a false -Wrestrict of GCC 12 on s390x
    print_line(text);
    SCOPED_TRACE(::testing::Message() << r.length << " from " << r.row << "," << r.column);
    EXPECT_EQ(cell(r.first_row, r.first_column).code, '<');
    EXPECT_EQ(cell(r.last_row, r.last_column).code, r.length == 1 ? '<' : '>');
    EXPECT_EQ(cursor(), std::make_pair(r.end_row, r.end_column));
  }
}

TEST_F(TextScreenTest, PrintLineOfTheEmptyTextOnlyEndsTheLine) {
  place(3, 5);
  print_line("");
  EXPECT_EQ(cursor(), std::make_pair(4, 1));
  // No cell is written, not even a blank at the cursor.
  EXPECT_EQ(row_text(3), std::string(80, 'C'));
}

TEST_F(TextScreenTest, PrintingOnRow24ScrollsTheWindowOnly) {
  // Blue on blue is 1 * 16 + 1 = 17, which differs from every marker attribute checked below, so
  // new cells can be told from moved ones.
  set_color(kBlue, kBlue);
  place(24, 1);
  print_line("last");
  // The line end on row 24 moves rows 2 to 24 up by one and leaves row 25 alone. Row 1 now shows
  // the old row 2, and "last" ends up on row 23 in front of the remaining 'X' markers.
  EXPECT_EQ(row_text(1), std::string(80, 'B'));
  EXPECT_EQ(row_text(22), std::string(80, 'W'));
  EXPECT_EQ(row_text(23).substr(0, 5), "lastX");
  EXPECT_EQ(cell(23, 1).attribute, 17);
  EXPECT_EQ(cell(23, 5).attribute, 24);  // cells moved with their colours
  // The row that opens at the bottom of the window is filled with blanks in the current attribute.
  for (int column = 1; column <= 80; ++column) ASSERT_EQ(cell(24, column), (Cell{32, 17}));
  EXPECT_EQ(row_text(25), std::string(80, 'Y'));
  EXPECT_EQ(cursor(), std::make_pair(24, 1));
}

TEST_F(TextScreenTest, PrintingOnRow25WritesThereAndScrollsAbove) {
  place(25, 1);
  // Row 25 takes the text but does not scroll itself. The line end scrolls rows 1 to 24 and puts
  // the cursor on row 24, so "foot" stays where it was written.
  print_line("foot");
  EXPECT_EQ(row_text(25).substr(0, 5), "footY");
  EXPECT_EQ(row_text(23), std::string(80, 'X'));
  EXPECT_EQ(row_text(24), std::string(80, ' '));
  EXPECT_EQ(cursor(), std::make_pair(24, 1));
}

TEST_F(TextScreenTest, ControlCodesInsideAPrintedText) {
  place(3, 1);
  // Code 13 inside the text ends the row after "ab", code 8 is drawn as a glyph, and code 7 takes
  // no cell.
  print_line(std::string("ab\rcd\x08\x07"));
  EXPECT_EQ(row_text(3).substr(0, 3), "abC");
  // The literal is split because "\x08D" would be read as a single hexadecimal escape.
  EXPECT_EQ(row_text(4).substr(0, 4),
            "cd\x08"
            "D");
  EXPECT_EQ(cursor(), std::make_pair(5, 1));

  set_color(kGreen, kBlue);
  place(10, 10);
  // Code 12 clears the screen in the middle of the text: the 'x' on row 10 is lost and "yz" starts
  // at row 1, column 1. Green on blue is 1 * 16 + 2 = 18, and with the key line off row 25 is
  // cleared too.
  print_line(std::string("x\x0cyz"));
  EXPECT_EQ(row_text(1).substr(0, 3), "yz ");
  EXPECT_EQ(row_text(10), std::string(80, ' '));
  EXPECT_EQ(cell(25, 80), (Cell{32, 18}));
  EXPECT_EQ(cursor(), std::make_pair(2, 1));
}

TEST_F(TextScreenTest, AttributeFromColours) {
  // The attribute is the low four bits of the foreground, plus 16 times the low three bits of the
  // background, plus 128 for a foreground of 16 or more. Thus 31 on 15 gives 15 + 112 + 128 = 255,
  // and background 8 gives the same as 0.
  struct Row {
    int foreground, background, attribute;
  } rows[] = {{1, 1, 17},  {15, 1, 31}, {14, 1, 30},  {7, 1, 23},    {15, 0, 15},  {4, 11, 52},
              {0, 11, 48}, {11, 0, 11}, {11, 11, 59}, {31, 15, 255}, {16, 0, 128}, {0, 8, 0}};
  for (const Row& r : rows) {
    set_color(r.foreground, r.background);
    EXPECT_EQ(text_screen.attribute, r.attribute) << r.foreground << "," << r.background;
    // The colours are kept as they were given, not reduced: background 11 stays 11 although only 3
    // of it reaches the attribute.
    EXPECT_EQ(text_screen.foreground, r.foreground);
    EXPECT_EQ(text_screen.background, r.background);
  }
  set_color(kCyan, kGreen);
  // An omitted colour keeps its earlier value: foreground 3 stays under background 5, giving 0x53.
  // The next call changes only the foreground, giving 0x56.
  set_color(std::nullopt, 5);
  EXPECT_EQ(text_screen.attribute, 0x53);
  set_color(kBrown, std::nullopt);
  EXPECT_EQ(text_screen.attribute, 0x56);
}

TEST_F(TextScreenTest, SetColorRefusesWithoutChange) {
  // Foregrounds run from 0 to 31 and backgrounds from 0 to 15. One bad value refuses the whole
  // call even if the other is valid, and so does giving neither.
  struct Row {
    std::optional<int> foreground, background;
  } rows[] = {{32, 0}, {0, 16}, {-1, 0}, {0, -1}, {std::nullopt, std::nullopt}, {40, std::nullopt}};
  set_color(kRed, kLightCyan);
  Cell before = cell(5, 5);
  for (const Row& r : rows) {
    EXPECT_EQ(error_of([&] { set_color(r.foreground, r.background); }), kIllegalFunctionCall);
    EXPECT_EQ(text_screen.foreground, 4);
    EXPECT_EQ(text_screen.background, 11);
    EXPECT_EQ(text_screen.attribute, 52);
  }
  EXPECT_EQ(cell(5, 5), before);  // setting colours never repaints
}

TEST_F(TextScreenTest, LocateLimits) {
  // Row 25 can be reached only while the key line is off. Column 81 is refused, although printing
  // can leave the cursor there. An omitted row stays as it is.
  struct Row {
    std::optional<int> row, column;
    bool key_line;
    int error;
  } rows[] = {
      {25, 1, false, 0}, {25, 1, true, 5},  {24, 80, true, 0},           {1, 1, false, 0},
      {0, 1, false, 5},  {26, 1, false, 5}, {-3, 1, false, 5},           {1, 0, false, 5},
      {1, 81, false, 5}, {1, -1, false, 5}, {std::nullopt, 40, true, 0},
  };
  for (const Row& r : rows) {
    text_screen.key_line = r.key_line;
    place(10, 10);
    int error = static_cast<int>(error_of([&] { locate(r.row, r.column); }));
    EXPECT_EQ(error, r.error) << r.row.value_or(0) << "," << r.column.value_or(0);
    // A refused call must leave the cursor at 10,10; an accepted one falls back to 10 for an
    // omitted value.
    std::pair<int, int> expected = r.error
                                       ? std::make_pair(10, 10)
                                       : std::make_pair(r.row.value_or(10), r.column.value_or(10));
    EXPECT_EQ(cursor(), expected);
  }
}

TEST_F(TextScreenTest, ClearScreenUsesTheColoursAndKeepsTheKeyLine) {
  set_color(kBlue, kBlue);
  place(9, 9);
  clear_screen();
  for (int r = 1; r <= kScreenRows; ++r)
    for (int c = 1; c <= kScreenColumns; ++c) ASSERT_EQ(cell(r, c), (Cell{32, 17})) << r << c;
  EXPECT_EQ(cursor(), std::make_pair(1, 1));
  print_line("z");
  EXPECT_EQ(cell(1, 1), (Cell{'z', 17}));

  // With the key line on, clear_screen keeps the labels but draws row 25 again in the new colours:
  // the line was switched on in attribute 17 and has 7 afterwards.
  set_key_line(true);
  set_color(kWhite, kBlack);
  clear_screen();
  EXPECT_EQ(row_text(25),
            "1       2       3       4       5       6       7       8       9       "
            "10      ");
  EXPECT_EQ(cell(25, 2), (Cell{32, 7}));
}

TEST_F(TextScreenTest, KeyLineOffBlanksRow25InTheCurrentColour) {
  set_color(kYellow, kBlue);
  set_key_line(true);
  // Each label takes 8 columns, so the tenth starts at 9 * 8 + 1 = 73. Yellow on blue is 16 + 14 =
  // 30.
  EXPECT_EQ(cell(25, 73), (Cell{'1', 30}));
  EXPECT_EQ(cell(25, 74), (Cell{'0', 30}));
  EXPECT_EQ(cell(25, 75), (Cell{32, 30}));
  set_color(kWhite, kBlue);
  set_key_line(false);
  EXPECT_FALSE(text_screen.key_line);
  for (int c = 1; c <= kScreenColumns; ++c) ASSERT_EQ(cell(25, c), (Cell{32, 23}));
}

TEST_F(TextScreenTest, PendingScrollRunsOnceAtFirstUse) {
  text_screen.activated = false;
  // The scroll is owed until the screen is first used. The first locate() pays it, moving 'B' to
  // row 1; a second scroll would bring 'C' there.
  text_screen.scroll_pending = true;
  locate(5, 5);
  EXPECT_EQ(row_text(1), std::string(80, 'B'));
  EXPECT_EQ(row_text(24), std::string(80, ' '));
  locate(6, 6);
  EXPECT_EQ(row_text(1), std::string(80, 'B'));
  EXPECT_FALSE(text_screen.scroll_pending);
}

TEST_F(TextScreenTest, TeletypeOutputKeepsTheCellColours) {
  place(3, 79);
  // Only the character code is replaced, so the cells keep the marker attributes 3 and 4. The 'b'
  // in column 80 does not move to the next row at once; otherwise the line feed would put 'c' on
  // row 5.
  write_standard_output("ab\r\nc");
  EXPECT_EQ(cell(3, 79), (Cell{'a', 3}));
  EXPECT_EQ(cell(3, 80), (Cell{'b', 3}));
  EXPECT_EQ(cell(4, 1), (Cell{'c', 4}));
  EXPECT_EQ(cursor(), std::make_pair(4, 2));

  // A line feed from row 24 or row 25 scrolls the window once and leaves the cursor on row 24. The
  // 'X' cells on row 23 are the old markers of row 24, not the printed letter.
  for (int row : {24, 25}) {
    mark_rows();
    place(row, 7);
    write_standard_output("\r\nX");
    EXPECT_EQ(cursor(), std::make_pair(24, 2)) << row;
    EXPECT_EQ(row_text(23), std::string(80, 'X')) << row;  // scrolled once
    EXPECT_EQ(row_text(25), std::string(80, 'Y')) << row;
  }
}

TEST_F(TextScreenTest, RedirectedOutputGoesToTheStream) {
  text_screen.output_redirected = true;
  struct Row {
    std::function<void()> action;
    std::string bytes;
  } rows[] = {
      {[] { print_line("ab"); }, "ab\r\n"},
      {[] { put_char(10); }, "\r\n"},
      {[] { put_char(13); }, "\r\n"},
      {[] {
         put_char(7);
         put_char(12);
         put_char(200);
       },
       "\x07\x0c\xc8"},
      {[] { write_standard_output("a\nb"); }, "a\nb"},
      // Two tabs take the stream to column 17: 64 characters fit, 65 do not.
      {[] {
         put_char(9);
         put_char(9);
         print_line(std::string(64, 'b'));
       },
       "\t\t" + std::string(64, 'b') + "\r\n"},
      {[] {
         put_char(9);
         put_char(9);
         print_line(std::string(65, 'b'));
       },
       "\t\t\r\n" + std::string(65, 'b') + "\r\n"},
  };
  for (const Row& r : rows) {
    // The stream has its own column, which carries over from one output to the next, so each entry
    // starts again at 1.
    text_screen.stream_column = 1;
    EXPECT_EQ(stdout_of(r.action), r.bytes);
  }
  EXPECT_EQ(row_text(10), std::string(80, 'J'));  // the display was left alone
  // The fitting rule is the same as on the display: from column 70, 11 characters stay on the line
  // and 12 are preceded by a line end.
  text_screen.stream_column = 70;
  EXPECT_EQ(stdout_of([] { print_line(std::string(11, 'c')); }), std::string(11, 'c') + "\r\n");
  text_screen.stream_column = 70;
  EXPECT_EQ(stdout_of([] { print_line(std::string(12, 'c')); }),
            "\r\n" + std::string(12, 'c') + "\r\n");

  // Redirection covers printed output only; clear_screen still works on the display, in red on
  // light cyan.
  set_color(kRed, kLightCyan);
  locate(2, 3);
  clear_screen();
  EXPECT_EQ(cell(12, 12), (Cell{32, 52}));
}

TEST(ReadKey, PcKeysBecomeKeyPresses) {
  namespace pc = platform::scan;
  using enum EditCommand;
  // The first member of a KeyPress holds the scan code for an extended key and the character for
  // an ordinary one, whose second member is 0.
  auto extended = [](std::uint8_t scan, EditCommand command) {
    return KeyPress{scan, edit_code(command)};
  };
  // A character of 0 or 224 alone does not make a key extended. 224 with scan code 0 is the plain
  // character 224, while 0 with 0 is the break key.
  struct Row {
    platform::PcKey pc;
    KeyPress key;
  } rows[] = {
      // Ordinary keys: the character, whatever the key's own scan code.
      {{'a', 30}, {'a', 0}},
      {{3, 46}, {3, 0}},
      {{224, 0}, {224, 0}},
      {{0, pc::kF1}, extended(pc::kF1, f1)},
      {{0, pc::kF10}, extended(pc::kF10, f10)},
      {{0, pc::kF11}, extended(pc::kF11, f11)},
      {{0, pc::kF12}, extended(pc::kF12, f12)},
      // The separate cursor block reports 224 or 240 with the scan code.
      {{224, pc::kUp}, extended(pc::kUp, up)},
      {{240, pc::kDelete}, extended(pc::kDelete, delete_here)},
      {{0, 0}, {0, edit_code(break_key)}},
      {{0, pc::kPageUp}, extended(pc::kPageUp, unassigned)},
      {{0, pc::kCtrlLeft}, extended(pc::kCtrlLeft, word_left)},
      {{224, pc::kCtrlRight}, extended(pc::kCtrlRight, word_right)},
      {{0, pc::kCtrlEnd}, extended(pc::kCtrlEnd, erase_to_end)},
      {{0, pc::kCtrlPageDown}, extended(pc::kCtrlPageDown, ctrl_page_down)},
      {{0, pc::kCtrlHome}, extended(pc::kCtrlHome, clear_screen)},
      {{0, pc::kHome}, extended(pc::kHome, home)},
      {{0, pc::kEnd}, extended(pc::kEnd, end)},
      {{0, pc::kInsert}, extended(pc::kInsert, toggle_insert)},
      {{0, pc::kRight}, extended(pc::kRight, right)},
      {{0, pc::kLeft}, extended(pc::kLeft, left)},
      {{0, pc::kDown}, extended(pc::kDown, down)},
  };
  for (const Row& r : rows)
    EXPECT_EQ(key_from_pc(r.pc.character, r.pc.scan), r.key)
        << int(r.pc.character) << "," << int(r.pc.scan);
}

TEST(TextOperations, RepeatUpperCompareJoinAssign) {
  EXPECT_EQ(repeat_char(1, 201), "\xc9");
  EXPECT_EQ(repeat_char(3, 0x1cd), "\xcd\xcd\xcd");  // the low 8 bits of the code
  EXPECT_EQ(repeat_char(0, 205), "");
  EXPECT_EQ(error_of([] { repeat_char(-1, 32); }), kIllegalFunctionCall);

  // Only 'a' to 'z' change. The backquote and the brace are the neighbours of that range, and 0xE1
  // lies above ASCII.
  EXPECT_EQ(to_upper("nz{`a\xe1"), "NZ{`A\xe1");
  EXPECT_EQ(to_upper(std::string("\0s", 2)), std::string("\0S", 2));

  // Bytes compare as unsigned, so 0x80 comes after 'a', and a text that is the beginning of
  // another comes before it. A zero byte counts as a character and does not end the text.
  struct Row {
    std::string_view a, b;
    int order;
  } rows[] = {{"N", "N", 0},
              {"N", "NO", -1},
              {"n", "N", 1},
              {"", "", 0},
              {"", "a", -1},
              {"\x80", "a", 1},
              {std::string_view("\0;", 2), "N", -1}};
  for (const Row& r : rows) EXPECT_EQ(compare_text(r.a, r.b), r.order) << r.a << "|" << r.b;

  std::string target = "old";
  join_text(target, "", ".TUB");
  EXPECT_EQ(target, ".TUB");
  // The target may also be an operand, so its old value must be read before it is overwritten:
  // "NAME" and ".TUB" give "NAME.TUB".
  join_text(target, "NAME", target);
  EXPECT_EQ(target, "NAME.TUB");
  join_text(target, target, target);
  EXPECT_EQ(target, "NAME.TUBNAME.TUB");
  join_text(target, "", "");
  EXPECT_EQ(target, "");

  // 32767 is the longest text allowed. One character more is refused, and the target keeps its
  // length.
  std::string big(32767, 'x');
  join_text(target, big, "");
  EXPECT_EQ(target.size(), 32767u);
  EXPECT_EQ(error_of([&] { join_text(target, big, "y"); }), kIllegalFunctionCall);
  EXPECT_EQ(target.size(), 32767u);

  assign_text(target, "TUBE");
  EXPECT_EQ(target, "TUBE");
  assign_text(target, "");
  EXPECT_EQ(target, "");
}

TEST_F(TextScreenTest, PollKeyWithNoKeyIsEmpty) {
  // Without a key waiting, poll_key returns an empty text and does not wait for one.
  EXPECT_EQ(poll_key(), "");
}

// With standard input redirected, poll_key gives its bytes one by one and
// ends the run at its end (in a child process whose standard input is a file).
[[noreturn]] void poll_all_of(const std::string& path) {
  int fd = open(path.c_str(), O_RDONLY);
  // The file replaces standard input before init_console runs, and the flag is set afterwards so
  // that init_console cannot undo it.
  dup2(fd, 0);
  init_console();
  text_screen.input_redirected = true;
  // The loop has no exit of its own: poll_key ends the process when the input runs out. Output
  // goes to standard error because that is the stream EXPECT_EXIT matches.
  for (;;) std::fprintf(stderr, "[%s]", poll_key().c_str());
}

TEST(PollKey, RedirectedInputGivesBytesThenEndsTheRun) {
  testing::TempDir dir;
  std::string path = dir.file("keys");
  testing::write_file(path, "nE");
  // The anchored pattern allows exactly two pieces, so the end of the input must not show up as an
  // empty "[]".
  EXPECT_EXIT(poll_all_of(path), ::testing::ExitedWithCode(0), "^\\[n\\]\\[E\\]$");
}

TEST_F(TextScreenTest, RestoreConsoleSwitchesTheKeyLineOff) {
  set_color(kYellow, kBlue);
  set_key_line(true);
  restore_console();
  EXPECT_FALSE(text_screen.key_line);
  // The blanks have attribute 7 and not the 30 in force before, so restoring also drops the
  // program's colours. Row 24 keeps its markers: nothing scrolls.
  for (int c = 1; c <= kScreenColumns; ++c) ASSERT_EQ(cell(25, c), (Cell{32, 7}));
  EXPECT_EQ(row_text(24), std::string(80, 'X'));
}

TEST_F(TextScreenTest, EndProgramExitsWithZero) {
  // The statement runs in a child process, so neither the exit nor the change to key_line reaches
  // this one. The empty pattern accepts any error output.
  EXPECT_EXIT(
      {
        text_screen.key_line = true;
        end_program();
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace kestrin
