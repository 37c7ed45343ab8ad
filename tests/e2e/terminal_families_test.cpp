// SPDX-License-Identifier: MIT
// Every editing key of the README's table, typed as each terminal family
// sends it once the program has switched the keypad to its application mode,
// with TERM naming that family's terminfo entry; then the worked example,
// answered with Enter and keypad Enter by turns, saved byte for byte; and
// the worked example's numbers typed on the keypad.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "support/process.h"
#include "support/pty_terminal.h"
#include "support/temp_dir.h"
#include "support/tube_example.h"

namespace kestrin::testing {
namespace {

struct Keys {
  const char *left, *right, *ctrl_left, *ctrl_right, *home, *end, *backspace, *del, *insert,
      *ctrl_end, *up, *f1, *f12, *keypad_enter;
};

struct Family {
  const char* name;
  std::vector<std::string> env;
  Keys keys;
};

// The application-mode forms (smkx), as each terminal sends them.
const Family kFamilies[] = {
    {"xterm",
     {"TERM=xterm-256color"},
     {"\x1bOD", "\x1bOC", "\x1b[1;5D", "\x1b[1;5C", "\x1bOH", "\x1bOF", "\x7f", "\x1b[3~",
      "\x1b[2~", "\x1b[1;5F", "\x1bOA", "\x1bOP", "\x1b[24~", "\x1bOM"}},
    {"VTE",
     {"TERM=vte-256color"},
     {"\x1bOD", "\x1bOC", "\x1b[1;5D", "\x1b[1;5C", "\x1bOH", "\x1bOF", "\x7f", "\x1b[3~",
      "\x1b[2~", "\x1b[1;5F", "\x1bOA", "\x1bOP", "\x1b[24~", "\x1bOM"}},
    {"urxvt",
     {"TERM=rxvt-unicode-256color"},
     {"\x1b[D", "\x1b[C", "\x1bOd", "\x1bOc", "\x1b[7~", "\x1b[8~", "\x7f", "\x1b[3~", "\x1b[2~",
      "\x1b[8^", "\x1b[A", "\x1b[11~", "\x1b[24~", "\x1bOM"}},
    {"st",
     {"TERM=st-256color"},
     {"\x1bOD", "\x1bOC", "\x1b[1;5D", "\x1b[1;5C", "\x1b[1~", "\x1b[4~", "\x7f", "\x1b[3~",
      "\x1b[2~", "\x1b[1;5F", "\x1bOA", "\x1bOP", "\x1b[24~", "\r"}},
    // st outside keypad mode (a terminal that missed the smkx): the editing
    // commands its keys name.
    {"st, numeric keypad",
     {"TERM=st-256color"},
     {"\x1b[D", "\x1b[C", "\x1b[1;5D", "\x1b[1;5C", "\x1b[H", "\x1b[4~", "\x7f", "\x1b[P",
      "\x1b[4h", "\x1b[J", "\x1b[A", "\x1bOP", "\x1b[24~", "\r"}},
    {"tmux",
     {"TERM=tmux-256color", "TMUX=/tmp/tmux-0/default,1,0"},
     {"\x1bOD", "\x1bOC", "\x1b[1;5D", "\x1b[1;5C", "\x1b[1~", "\x1b[4~", "\x7f", "\x1b[3~",
      "\x1b[2~", "\x1b[1;5F", "\x1bOA", "\x1bOP", "\x1b[24~", "\x1bOM"}},
    {"tmux as screen",
     {"TERM=screen-256color", "TMUX=/tmp/tmux-0/default,1,0"},
     {"\x1bOD", "\x1bOC", "\x1b[1;5D", "\x1b[1;5C", "\x1b[1~", "\x1b[4~", "\x7f", "\x1b[3~",
      "\x1b[2~", "\x1b[1;5F", "\x1bOA", "\x1bOP", "\x1b[24~", "\x1bOM"}},
    {"GNU screen",
     {"TERM=screen"},
     {"\x1bOD", "\x1bOC", "\x1b[1;5D", "\x1b[1;5C", "\x1b[1~", "\x1b[4~", "\x7f", "\x1b[3~",
      "\x1b[2~", "\x1b[1;5F", "\x1bOA", "\x1bOP", "\x1b[24~", "\x1bOM"}},
    // The console sends Ctrl+arrows and Ctrl+End as the plain keys: the
    // control-key forms stand in for them.
    {"Linux console",
     {"TERM=linux"},
     {"\x1b[D", "\x1b[C", "\x02", "\x06", "\x1b[1~", "\x1b[4~", "\x7f", "\x1b[3~", "\x1b[2~",
      "\x05", "\x1b[A", "\x1b[[A", "\x1b[24~", "\r"}},
};

void PrintTo(const Family& family, std::ostream* out) {
  *out << family.name;
}

struct Edit {
  const char* what;
  std::vector<const char * Keys::*> keys;  // the family's keys, between the texts
  std::vector<std::string> texts;          // texts[0], key 0, texts[1], key 1, ...
  std::string line;                        // what the line shows after them
};

const Edit kEdits[] = {
    {"Left", {&Keys::left, &Keys::left}, {"abc", "", "X"}, "aXc"},
    {"Right", {&Keys::left, &Keys::left, &Keys::right}, {"abc", "", "", "X"}, "abX"},
    {"Right at the end", {&Keys::right}, {"ab", "c"}, "ab c"},
    {"Ctrl+Left", {&Keys::ctrl_left}, {"ab cd", "X"}, "ab Xd"},
    {"Ctrl+Right", {&Keys::home, &Keys::ctrl_right}, {"ab cd", "", "X"}, "ab Xd"},
    {"Home", {&Keys::home}, {"abc", "X"}, "Xbc"},
    {"End", {&Keys::home, &Keys::end}, {"abc", "", "Y"}, "abcY"},
    {"Backspace", {&Keys::backspace}, {"abc", ""}, "ab"},
    {"Delete", {&Keys::home, &Keys::del}, {"abc", "", ""}, "bc"},
    {"Insert", {&Keys::home, &Keys::insert}, {"abc", "", "X"}, "Xabc"},
    {"Ctrl+End", {&Keys::home, &Keys::right, &Keys::ctrl_end}, {"abc", "", "", ""}, "a"},
    {"F1, F12", {&Keys::f1, &Keys::f12}, {"a", "", "b"}, "ab"},
    // The control forms of the table are the same bytes everywhere.
    {"Ctrl-] Ctrl-\\ Ctrl-K Ctrl-N Ctrl-H Ctrl-R Tab",
     {},
     {"ab\x1d\x1d\x1cX\x0bY\x0eZ\x08\x0b\x12W\tv"},
     "W       vYX"},
    {"Ctrl-B Ctrl-F Ctrl-E", {}, {"ab cd\x02\x02X\x06\x05"}, "Xb"},
};

class Families : public ::testing::TestWithParam<Family> {
 protected:
  TempDir dir;
  std::unique_ptr<PtyTerminal> t;

  // The line being typed at the name prompt (row 14, from column 15).
  std::string line() { return t->screen().row_text(14).substr(14); }
  bool line_shows(const std::string& text) {
    std::string want = text.empty() ? "?" : "? " + text;
    return t->wait_until([&] { return line() == want; });
  }
  void erase_line() {
    t->write("\x15");  // Ctrl-U
    ASSERT_TRUE(line_shows("")) << line();
  }
};

TEST_P(Families, EveryEditingKeyAndTheWorkedExample) {
  const Family& family = GetParam();
  PtyOptions options;
  options.argv = {kestrin_binary()};
  options.env = family.env;
  options.env.push_back("LC_ALL=C.UTF-8");
  options.directory = dir.path();
  t = std::make_unique<PtyTerminal>(options);
  ASSERT_TRUE(t->wait_for_text("Enter Abbreviated Tube Name"));
  const Keys& keys = family.keys;

  for (const Edit& edit : kEdits) {
    SCOPED_TRACE(edit.what);
    std::string typed = edit.texts[0];
    for (std::size_t i = 0; i < edit.keys.size(); ++i)
      typed += (keys.*edit.keys[i]) + edit.texts[i + 1];
    t->write(typed);
    EXPECT_TRUE(line_shows(edit.line)) << line();
    erase_line();
  }

  // Esc erases the line: alone, it is told from a sequence by a short wait,
  // so the next key comes only once the line is gone.
  t->write("abc");
  ASSERT_TRUE(line_shows("abc"));
  t->write("\x1b");
  EXPECT_TRUE(line_shows("")) << "Esc: " << line();
  t->write("d");
  EXPECT_TRUE(line_shows("d"));
  erase_line();

  // Up has no function: a beep, at once, before any other key.
  int bells = t->screen().bells();
  t->write(std::string("a") + keys.up);
  EXPECT_TRUE(t->wait_until([&] { return t->screen().bells() == bells + 1; }));
  EXPECT_EQ(line(), "? a");
  erase_line();

  // Ctrl-T shows and hides the key line.
  t->write("\x14");
  EXPECT_TRUE(t->wait_until([&] { return t->screen().row_text(25).starts_with("1       2"); }));
  t->write("\x14");
  EXPECT_TRUE(t->wait_until([&] { return t->screen().row_text(25).empty(); }));

  const std::vector<std::string>& answers = example_answers();
  for (std::size_t i = 0; i < answers.size(); ++i)
    t->write(answers[i] + (i % 2 == 0 ? keys.keypad_enter : "\r"));
  ASSERT_TRUE(t->wait_for_text("Select Entry")) << t->screen().row_text(14);
  t->write("s");
  EXPECT_TRUE(t->wait_until([&] { return read_file(dir.file("X500.TUB")) == example_file(); }));
  t->write("e");
  ASSERT_TRUE(t->wait_for_exit());
  EXPECT_EQ(t->exit_code(), 0);
  EXPECT_TRUE(same_settings(t->initial_settings(), t->settings()));
}

std::string files_in(const TempDir& dir) {
  std::string names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
    names += entry.path().filename().string() + " ";
  return names;
}

// The numbers of the worked example typed on the keypad in its application
// mode, under an entry that also names some keypad bytes as other keys
// (kb2 "ESC O u" is keypad 5): the same file.
TEST(KeypadDigits, WorkedExampleTypedOnTheKeypad) {
  TempDir dir;
  PtyOptions options;
  options.argv = {kestrin_binary()};
  options.env = {"TERM=xterm-256color", "LC_ALL=C.UTF-8"};
  options.directory = dir.path();
  PtyTerminal t(options);
  ASSERT_TRUE(t.wait_for_text("Enter Abbreviated Tube Name"));
  for (const std::string& answer : example_answers()) {
    std::string keys;
    for (char c : answer) {
      if (std::isdigit(static_cast<unsigned char>(c)) != 0)
        keys += std::string("\x1bO") + static_cast<char>('p' + (c - '0'));
      else if (c == '.')
        keys += "\x1bOn";
      else if (c == '-')
        keys += "\x1bOm";
      else
        keys += c;
    }
    t.write(keys + "\x1bOM");
  }
  ASSERT_TRUE(t.wait_for_text("Select Entry")) << t.screen().row_text(14);
  t.write("s");
  EXPECT_TRUE(t.wait_until([&] { return read_file(dir.file("X500.TUB")) == example_file(); }))
      << files_in(dir);
  t.write("e");
  ASSERT_TRUE(t.wait_for_exit());
  EXPECT_EQ(t.exit_code(), 0);
}

INSTANTIATE_TEST_SUITE_P(Terminals, Families, ::testing::ValuesIn(kFamilies),
                         [](const ::testing::TestParamInfo<Family>& param) {
                           std::string name;
                           for (char c : std::string(param.param.name))
                             if (std::isalnum(static_cast<unsigned char>(c))) name += c;
                           return name;
                         });

}  // namespace
}  // namespace kestrin::testing
