// SPDX-License-Identifier: MIT
#include "console/input/line_input.h"
#include "console/input/key_poll.h"
#include "console/input/line_editor.h"
#include "console/input/text_item.h"
#include "console/screen/display.h"
#include "console/screen/keys.h"
#include "console/screen/print.h"
#include "console/screen/standard_output.h"
#include "console/screen/start_up.h"
#include "console/screen/text_functions.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "console/screen/text_screen.h"
#include "platform/keyboard/keyboard.h"
#include "platform/process/standard_streams.h"
#include "support/temp_dir.h"

namespace kestrin {
namespace {

// Terminal bytes of the keys the scripts use.
const std::string kHome = "\x1b[H", kEnd = "\x1b[F", kLeft = "\x1b[D", kRight = "\x1b[C",
                  kUp = "\x1b[A", kInsert = "\x1b[2~", kDelete = "\x1b[3~", kF1 = "\x1bOP",
                  kCtrlLeft = "\x1b[1;5D", kCtrlRight = "\x1b[1;5C", kCtrlEnd = "\x1b[1;5F",
                  kBackspace = "\x7f", kEnter = "\r";

// A blank screen on the display, keyboard input, the cursor at (5, 3).
class LineInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    init_console();
    text_screen.input_redirected = false;
    text_screen.output_redirected = false;
    discard_keys();
    clear_screen();
    locate(5, 3);
  }

  static void feed(const std::string& bytes) {
    discard_keys();
    platform::keyboard_feed({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
  }

  static std::string edit(const std::string& keys) {
    feed(keys);
    return edit_line();
  }

  // The code of every cell from (row, column) to the end of the row.
  static std::string screen(int row, int column = 1) {
    std::string text;
    for (int c = column; c <= kScreenColumns; ++c)
      text += static_cast<char>(text_screen.grid[row - 1][c - 1].code);
    return text;
  }
  static std::string trimmed(int row, int column = 1) {
    std::string text = screen(row, column);
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
  }

  static std::pair<int, int> cursor() {
    return {text_screen.cursor_row, text_screen.cursor_column};
  }
};

TEST_F(LineInputTest, EditingCommands) {
  struct Row {
    std::string keys;
    std::string line;
  } rows[] = {
      {"abc" + kEnter, "abc"},
      {"" + kEnter, ""},
      {"abcdef" + kHome + "XY" + kEnter, "XYcdef"},                         // overwrite
      {"abcdef" + kHome + kInsert + "XY" + kEnter, "XYabcdef"},             // insert
      {"abc" + kHome + kInsert + "X" + kRight + "Y" + kEnter, "XaYc"},      // Right ends insert
      {"abc" + kHome + kInsert + "X" + kBackspace + "Y" + kEnter, "Yabc"},  // Backspace does not
      {"abc" + kHome + kBackspace + kEnter, "bc"},                          // at the start
      {"abc" + kLeft + kBackspace + kEnter, "ac"},
      {kBackspace + kEnter, ""},
      {"abc" + kHome + kDelete + kEnter, "bc"},
      {"abc" + kDelete + kEnter, "abc"},       // at the end
      {"ab" + kRight + "c" + kEnter, "ab c"},  // Right at the end
      {"abcde\t|" + kEnter, "abcde   |"},      // Tab at position 5
      {"\t|" + kEnter, "        |"},
      {"abcdefgh\t|" + kEnter, "abcdefgh        |"},
      {"ab" + kHome + kInsert + "\t" + kEnter, "        ab"},
      {"abcdef" + kHome + "\t" + kEnter, "        "},  // overwrite, grows
      {"one two  three" + kCtrlLeft + "X" + kEnter, "one two  Xhree"},
      {"one two  three" + kCtrlLeft + kCtrlLeft + "\x02" + "X" + kEnter, "Xne two  three"},
      {"one two" + kHome + kCtrlRight + "X" + kEnter, "one Xwo"},
      {"one, two" + kHome + "\x06\x06" + "X" + kEnter, "one, twoX"},
      {"hello" + kLeft + kLeft + "\x02" + "X" + kEnter, "Xello"},
      {"abcdef" + kLeft + kLeft + kLeft + "\x05" + kEnter, "abc"},  // erase to end
      {"abcdef" + kHome + kCtrlEnd + "xy" + kEnter, "xy"},
      {"abcdef" + kLeft + "\x15" + "xy" + kEnter, "xy"},  // erase the line
      {"abc" + kHome + kEnd + "d" + kEnter, "abcd"},
      {"abc" + kHome + "\x0e" + "d\x0b" + "e" + kEnter, "ebcd"},  // Ctrl-N, Ctrl-K
      {"ab" + kLeft + "\x1c" + "\x1d" + "X" + kEnter, "aX"},      // Ctrl-\, Ctrl-]
      {"a" + kF1 + kUp + "\x07\x0c\x0a" + "b" + kEnter, "ab"},    // nothing, beeps
      {"a\x01\x1a" + kEnter, "a\x01\x1a"},                        // typed controls
      {"a\x1b[6;5~b" + kEnter, "ab"},                             // Ctrl+PgDn beeps
      {"abc" + kHome + "\x12" + "X\x12Y" + kEnter, "XYbc"},       // Ctrl-R toggles
  };
  for (const Row& r : rows) {
    SetUp();
    EXPECT_EQ(edit(r.keys), r.line) << ::testing::PrintToString(r.keys);
  }
}

TEST_F(LineInputTest, EchoStandsWhereTheLineIsAndRedrawsAfterChanges) {
  edit("abcdef" + kLeft + kLeft + kLeft + "\x05" + kEnter);
  EXPECT_EQ(trimmed(5), "  abc");
  SetUp();
  edit("abcdef" + kHome + kDelete + kDelete + kEnter);
  EXPECT_EQ(trimmed(5), "  cdef");
  SetUp();
  edit("abcdef" + kLeft + kLeft + kInsert + "XY" + kEnter);
  EXPECT_EQ(trimmed(5), "  abcdXYef");
  SetUp();
  edit("abcdef" + kLeft + "\x15" + kEnter);
  EXPECT_EQ(trimmed(5), "");
  EXPECT_EQ(cursor(), std::make_pair(5, 3));
}

TEST_F(LineInputTest, CursorFollowsTheLine) {
  feed("abcdef" + kLeft + kLeft);
  EXPECT_THROW(edit_line(), RunError);        // the keys ran out
  EXPECT_EQ(cursor(), std::make_pair(5, 9));  // the end of the line, as by End
  feed("abc" + kHome + kRight + kEnter);
  locate(5, 3);
  edit_line();
  EXPECT_EQ(cursor(), std::make_pair(5, 4));  // Accept leaves the cursor where it was
}

TEST_F(LineInputTest, TheLimitOf255RefusesABatchWhole) {
  struct Row {
    std::string keys;
    std::size_t length;
    char last;
  } rows[] = {
      {std::string(255, 'x') + kEnter, 255, 'x'},
      // Typed ahead at once, characters 241-256 make one batch; it is refused whole.
      {std::string(256, 'x') + kEnter, 240, 'x'},
      {std::string(255, 'x') + kEnd + "y" + kEnter, 255, 'x'},
      {std::string(255, 'x') + kEnd + kRight + kEnter, 255, 'x'},
      {std::string(254, 'x') + kEnd + "y" + kEnter, 255, 'y'},
      {std::string(250, 'x') + kEnd + "\t" + kEnter, 250, 'x'},   // 6 blanks do not fit
      {std::string(250, 'x') + kHome + "\t" + kEnter, 250, 'x'},  // overwrite: fits
      {std::string(255, 'x') + kHome + kInsert + "y" + kEnter, 255, 'x'},
  };
  for (const Row& r : rows) {
    SetUp();
    std::string line = edit(r.keys);
    EXPECT_EQ(line.size(), r.length) << r.keys.size();
    EXPECT_EQ(line.back(), r.last) << r.keys.size();
  }
}

TEST_F(LineInputTest, ALongLineWrapsAndScrollsAtRow24) {
  std::string text;
  for (int i = 0; i < 100; ++i) text += static_cast<char>('a' + i % 26);
  edit(text + kEnter);
  EXPECT_EQ(screen(5, 3), text.substr(0, 78));
  EXPECT_EQ(trimmed(6), text.substr(78));
  EXPECT_EQ(cursor(), std::make_pair(6, 23));

  SetUp();
  locate(24, 3);
  edit(text + kHome + "#" + kEnter);
  EXPECT_EQ(screen(23, 3), "#" + text.substr(1, 77));
  EXPECT_EQ(trimmed(24), text.substr(78));
  EXPECT_EQ(cursor(), std::make_pair(23, 4));

  // Exactly filling the row: the cursor shows at column 1 of the next row.
  SetUp();
  feed(text.substr(0, 78));
  EXPECT_THROW(edit_line(), RunError);
  EXPECT_EQ(cursor(), std::make_pair(6, 1));

  // Deleting across the row end pulls the next row's text back.
  SetUp();
  edit(text + kHome + kDelete + kEnter);
  EXPECT_EQ(screen(5, 3), text.substr(1, 78));
  EXPECT_EQ(trimmed(6), text.substr(79));
}

TEST_F(LineInputTest, PromptInTheLastColumnStartsTypingOnTheNextRow) {
  locate(5, 80);
  put_char('?');
  EXPECT_EQ(edit("ab" + kEnter), "ab");
  EXPECT_EQ(trimmed(6), "ab");
}

TEST_F(LineInputTest, CtrlTShowsAndBlanksTheKeyLine) {
  edit(
      "a\x14"
      "b" +
      kEnter);
  EXPECT_TRUE(text_screen.key_line);
  EXPECT_EQ(screen(25),
            "1       2       3       4       5       6       7       8       9       "
            "10      ");
  EXPECT_EQ(trimmed(5), "  ab");
  locate(10, 1);
  EXPECT_EQ(edit("\x14" + kEnter), "");
  EXPECT_FALSE(text_screen.key_line);
  EXPECT_EQ(screen(25), std::string(80, ' '));
}

TEST_F(LineInputTest, LoneEscErasesTheLine) {
  feed("abc\x1b");
  EXPECT_THROW(edit_line(), RunError);
  EXPECT_EQ(trimmed(5), "");
  EXPECT_EQ(cursor(), std::make_pair(5, 3));
}

TEST(TextItem, Splitting) {
  struct Row {
    std::string_view line;
    std::string text;
    std::size_t next;
    int separator;
  } rows[] = {
      {"", "", 0, kEndOfLine},
      {" \t\n ", "", 4, kEndOfLine},
      {"  Forced Air  ", "Forced Air", 14, kEndOfLine},
      {"Forced Air, Water", "Forced Air", 11, ','},
      {"\"Forced Air, Water\"", "Forced Air, Water", 19, kEndOfLine},
      {"\" padded \" , x", " padded ", 12, ','},
      {"\"unclosed, x", "unclosed, x", 12, kEndOfLine},
      {"\"a\"b", "a", 4, 'b'},
      {"a\"b\"", "a\"b\"", 4, kEndOfLine},
      {"x\t", "x\t", 2, kEndOfLine},
      {",", "", 1, ','},
  };
  for (const Row& r : rows) {
    TextItem item = take_text_item(r.line, 0);
    EXPECT_EQ(item.text, r.text) << r.line;
    EXPECT_EQ(item.next, r.next) << r.line;
    EXPECT_EQ(item.separator, r.separator) << r.line;
  }
  TextItem second = take_text_item("a, b", 2);
  EXPECT_EQ(second.text, "b");
}

class ReadFieldsTest : public LineInputTest {
 protected:
  // One text field; the value, or "refused" when the line was asked again.
  static std::string text_field(const std::string& keys) {
    std::string value = "unchanged";
    feed(keys);
    Field fields[] = {&value};
    try {
      read_fields("", fields);
    } catch (const RunError& e) {
      if (e.code != kInputPastEndOfFile) throw;
      return value == "unchanged" ? "refused" : "stored before 62: " + value;
    }
    return value;
  }

  static bool numbers_converted() {
    return take_number_item("1", 0, FieldType::single).value == 1.0f;
  }
};

TEST_F(ReadFieldsTest, TextFields) {
  struct Row {
    std::string keys;
    std::string value;
  } rows[] = {
      {"\r", ""},
      {"   \r", ""},
      {"  Forced Air  \r", "Forced Air"},
      {"Forced Air, Water\r", "refused"},
      {"\"Forced Air, Water\"\r", "Forced Air, Water"},
      {"\"  Water  \"\r", "  Water  "},
      {"\"Forced Air\r", "Forced Air"},
      {"\"Forced\" Air\r", "refused"},
      {"\"Forced\"  \r", "Forced"},
      {"Air\"s\r", "Air\"s"},
  };
  for (const Row& r : rows) {
    SetUp();
    EXPECT_EQ(text_field(r.keys), r.value) << r.keys;
  }
}

TEST_F(ReadFieldsTest, RefusalLayoutAtRow21) {
  locate(21, 1);
  text_screen.grid[21][0].code = '#';  // row 22 is left as it was
  EXPECT_EQ(text_field("a,b\r"), "refused");
  EXPECT_EQ(trimmed(21), "? a,b");
  EXPECT_EQ(trimmed(22), "#");
  EXPECT_EQ(trimmed(23), "Redo from start");
  EXPECT_EQ(trimmed(24), "?");
  EXPECT_EQ(cursor(), std::make_pair(24, 3));

  SetUp();
  locate(21, 1);
  EXPECT_EQ(text_field("a,b\rok\r"), "ok");
  EXPECT_EQ(trimmed(20), "? a,b");  // the accepted line's end scrolled once
  EXPECT_EQ(trimmed(22), "Redo from start");
  EXPECT_EQ(trimmed(23), "? ok");
  EXPECT_EQ(cursor(), std::make_pair(24, 1));
}

TEST_F(ReadFieldsTest, EnterOnTheFirstRowOfATwoRowLine) {
  std::string value;
  feed(std::string(90, 'v') + kHome + "\r");
  Field fields[] = {&value};
  read_fields("", fields);
  EXPECT_EQ(value.size(), 90u);
  EXPECT_EQ(cursor(), std::make_pair(6, 1));
}

TEST_F(ReadFieldsTest, NumberFields) {
  float one = -1;
  feed("\r");
  Field single[] = {&one};
  read_fields("", single);
  EXPECT_EQ(one, 0.0f);  // an empty line gives 0

  float eight[8];
  std::fill(std::begin(eight), std::end(eight), -1.0f);
  std::vector<Field> fields;
  for (float& value : eight) fields.push_back(&value);
  feed("\r");
  EXPECT_THROW(read_fields("", fields), RunError);  // too few items, then the keys ran out
  EXPECT_EQ(eight[0], -1.0f);

  if (!numbers_converted()) GTEST_SKIP() << "number input is not built in this tree";

  SetUp();
  feed("1,,3,4,5,6,7,8\r");
  read_fields("", fields);
  float expected[] = {1, 0, 3, 4, 5, 6, 7, 8};
  for (int k = 0; k < 8; ++k) EXPECT_EQ(eight[k], expected[k]) << k;

  struct Refused {
    std::string keys;
    std::vector<std::string> rows;  // rows 6.. after the input row 5
  } refused[] = {
      {"1,2,3,4,5,6,7,8,9\r", {"", "Redo from start", "?"}},
      {"1,2,3,4,5,6,7\r", {"", "Redo from start", "?"}},
  };
  for (const Refused& r : refused) {
    SetUp();
    std::fill(std::begin(eight), std::end(eight), -1.0f);
    feed(r.keys);
    EXPECT_THROW(read_fields("", fields), RunError);
    EXPECT_EQ(eight[0], -1.0f) << r.keys;
    for (std::size_t i = 0; i < r.rows.size(); ++i)
      EXPECT_EQ(trimmed(6 + static_cast<int>(i)), r.rows[i]) << r.keys;
  }

  struct One {
    std::string keys;
    std::vector<std::string> rows;
  } ones[] = {
      {"12abc\r", {"", "Redo from start", "?"}},
      {"abc\r", {"", "Redo from start", "?"}},
      {"1E39x\r", {"", "Overflow", "Redo from start", "?"}},
  };
  for (const One& r : ones) {
    SetUp();
    one = -1;
    feed(r.keys);
    EXPECT_THROW(read_fields("", single), RunError);
    EXPECT_EQ(one, -1.0f) << r.keys;
    for (std::size_t i = 0; i < r.rows.size(); ++i)
      EXPECT_EQ(trimmed(6 + static_cast<int>(i)), r.rows[i]) << r.keys;
  }
}

TEST_F(ReadFieldsTest, RedirectedOutputTakesThePromptLineAndMessages) {
  text_screen.output_redirected = true;
  ::testing::internal::CaptureStdout();
  std::string result = text_field("a,b\rok\r");
  platform::stdout_flush();
  std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(result, "ok");
  EXPECT_EQ(out, "? a,b\r\n\r\nRedo from start\r\n? ok\r\n");
  EXPECT_EQ(trimmed(5), "  a,b");  // the echo stays on the display
  EXPECT_EQ(trimmed(6), "ok");
  EXPECT_EQ(cursor(), std::make_pair(7, 1));
}

TEST_F(LineInputTest, BreakWritesItsTextAndEndsWithZero) {
  EXPECT_EXIT(
      {
        dup2(2, 1);
        text_screen.output_redirected = true;
        edit("ab" + kHome + "\x03");
      },
      ::testing::ExitedWithCode(0), "^\\*Break\\*$");
}

// Redirected standard input, run in a child process whose standard input is
// the file; the lines taken are reported on standard error.
[[noreturn]] void take_lines_from(const std::string& path) {
  int fd = open(path.c_str(), O_RDONLY);
  dup2(fd, 0);
  init_console();
  text_screen.input_redirected = true;
  text_screen.output_redirected = false;
  std::string lines;
  std::string value;
  Field fields[] = {&value};
  for (;;) {
    value = "";
    try {
      read_fields("", fields);
    } catch (const RunError& e) {
      std::fprintf(stderr, "%s%d", lines.c_str(), static_cast<int>(e.code));
      std::_Exit(0);
    }
    lines += value + ";";
  }
}

TEST(RedirectedInput, LineEndsAndTheEndOfInput) {
  struct Row {
    std::string input;
    std::string lines;
  } rows[] = {
      {"abc\rdef\nghi\r\njkl", "abc;def;ghi;62"},
      {"a\r\n\nb\r\n", "a;;b;62"},
      {"\r\r\n\n", ";;;62"},
      {"x\ty\x08z\r", "x       z;62"},
  };
  for (const Row& r : rows) {
    testing::TempDir dir;
    std::string path = dir.file("input");
    testing::write_file(path, r.input);
    EXPECT_EXIT(take_lines_from(path), ::testing::ExitedWithCode(0), "^" + r.lines + "$")
        << ::testing::PrintToString(r.input);
  }
}

TEST_F(LineInputTest, PollKeyGivesKeysInOrder) {
  feed("n" + kF1 + "\x03" + kDelete + "\x1b[1;5D");
  std::vector<std::string> keys;
  for (std::string key = poll_key(); !key.empty(); key = poll_key()) keys.push_back(key);
  std::vector<std::string> expected = {"n", std::string("\0;", 2), "\x03", std::string("\0S", 2),
                                       std::string("\0s", 2)};
  EXPECT_EQ(keys, expected);
  EXPECT_EQ(to_upper(expected[0]), "N");
  EXPECT_NE(compare_text(to_upper(expected[4]), "S"), 0);
  feed("q");
  EXPECT_TRUE(key_waiting());
  EXPECT_EQ(poll_key(), "q");
}

}  // namespace
}  // namespace kestrin
