// SPDX-License-Identifier: MIT
// Every editing key of the line editor, as each terminal family sends it,
// decoded with that family's terminfo entry; in the keypad's normal mode and
// in keypad-transmit mode (smkx), where the sequences differ. The bytes were
// read from xterm 379, lxterminal (VTE 0.70), urxvt 9.30, st 0.9, tmux 3.3a
// and GNU screen 4.9 (inside tmux) as they sent them; the Linux console's
// come from its terminfo entry and keymap.
#include <gtest/gtest.h>

#include <string>

#include "platform/keyboard/key_decoder.h"
#include "platform/keyboard/key_tables.h"
#include "platform/keyboard/scan_codes.h"
#include "platform/terminfo/terminal_capabilities.h"
#include "support/key_text.h"

namespace kestrin::platform {
namespace {

using testing::as_bytes;
using testing::show;

// The decoder as the program sets it up for a terminal.
struct TerminalKeyboard {
  KeyStrings strings;
  explicit TerminalKeyboard(const char* term, bool inside_tmux = false)
      : strings(key_strings_from_terminfo(read_terminal_capabilities(term, inside_tmux).keys)) {}

  // Whole, and byte by byte (as a slow link delivers them): the same keys.
  std::string decode(std::string_view bytes) const {
    std::string whole = run(bytes, false);
    std::string split = run(bytes, true);
    return whole == split ? whole : "whole " + whole + " split " + split;
  }
  std::string run(std::string_view bytes, bool byte_by_byte) const {
    KeyDecoder decoder;
    decoder.key_strings = &strings;
    std::vector<DecodedKey> out;
    if (byte_by_byte) {
      for (char c : bytes) decoder_bytes_in(decoder, as_bytes(std::string_view(&c, 1)), out);
    } else {
      decoder_bytes_in(decoder, as_bytes(bytes), out);
    }
    decoder_timeout(decoder, out);
    return show(out);
  }
};

// PC keys (character, scan) of the editor's keys.
constexpr PcKey kEnter{13, scan::kEnter}, kLeft{0, scan::kLeft}, kRight{0, scan::kRight},
    kCtrlLeft{0, scan::kCtrlLeft}, kCtrlRight{0, scan::kCtrlRight}, kHome{0, scan::kHome},
    kEnd{0, scan::kEnd}, kBackspace{8, scan::kBackspace}, kDelete{0, scan::kDelete},
    kInsert{0, scan::kInsert}, kTab{9, scan::kTab}, kCtrlEnd{0, scan::kCtrlEnd},
    kEsc{27, scan::kEsc}, kF1{0, scan::kF1}, kF12{0, scan::kF12}, kUp{0, scan::kUp},
    kPageUp{0, scan::kPageUp}, kCtrlHome{0, scan::kCtrlHome}, kCtrlPageDown{0, scan::kCtrlPageDown},
    kCtrlJ{10, 0};

struct Row {
  const char* key;
  std::string_view bytes;
  PcKey pc;
};
struct Family {
  const char* term;
  bool inside_tmux;
  std::vector<Row> rows;
};

// Keys that are the same bytes in every family: the control keys.
const Row kControlKeys[] = {
    {"Enter", "\r", kEnter},
    {"Ctrl-]", "\x1d", {29, 0}},
    {"Ctrl-\\", "\x1c", {28, 0}},
    {"Ctrl-B", "\x02", {2, 0}},
    {"Ctrl-F", "\x06", {6, 0}},
    {"Ctrl-K", "\x0b", {11, 0}},
    {"Ctrl-N", "\x0e", {14, 0}},
    {"Backspace", "\x7f", kBackspace},
    {"Ctrl-H", "\x08", kBackspace},
    {"Ctrl-R", "\x12", {18, 0}},
    {"Tab", "\t", kTab},
    {"Ctrl-E", "\x05", {5, 0}},
    {"Esc", "\x1b", kEsc},
    {"Ctrl-U", "\x15", {21, 0}},
    {"Ctrl-T", "\x14", {20, 0}},
    {"Ctrl-C", "\x03", {3, 0}},
};

const Family kFamilies[] = {
    {"xterm-256color",
     false,
     {{"Left", "\x1b[D", kLeft},
      {"Left (keypad mode)", "\x1bOD", kLeft},
      {"Right", "\x1b[C", kRight},
      {"Right (keypad mode)", "\x1bOC", kRight},
      {"Ctrl+Left", "\x1b[1;5D", kCtrlLeft},
      {"Ctrl+Right", "\x1b[1;5C", kCtrlRight},
      {"Home", "\x1b[H", kHome},
      {"Home (keypad mode)", "\x1bOH", kHome},
      {"End", "\x1b[F", kEnd},
      {"End (keypad mode)", "\x1bOF", kEnd},
      {"Delete", "\x1b[3~", kDelete},
      {"Insert", "\x1b[2~", kInsert},
      {"Ctrl+End", "\x1b[1;5F", kCtrlEnd},
      {"Ctrl+Home", "\x1b[1;5H", kCtrlHome},
      {"Ctrl+PgDn", "\x1b[6;5~", kCtrlPageDown},
      {"F1", "\x1bOP", kF1},
      {"F12", "\x1b[24~", kF12},
      {"Up", "\x1b[A", kUp},
      {"PgUp", "\x1b[5~", kPageUp},
      {"keypad Enter (keypad mode)", "\x1bOM", kEnter},
      {"Shift+Home", "\x1b[1;2H", kHome},
      {"Shift+End", "\x1b[1;2F", kEnd},
      {"Shift+Delete", "\x1b[3;2~", kDelete}}},
    {"vte-256color",
     false,
     {{"Left", "\x1b[D", kLeft},
      {"Left (keypad mode)", "\x1bOD", kLeft},
      {"Right", "\x1b[C", kRight},
      {"Ctrl+Left", "\x1b[1;5D", kCtrlLeft},
      {"Ctrl+Right", "\x1b[1;5C", kCtrlRight},
      {"Home", "\x1b[H", kHome},
      {"Home (keypad mode)", "\x1bOH", kHome},
      {"End", "\x1b[F", kEnd},
      {"End (keypad mode)", "\x1bOF", kEnd},
      {"Delete", "\x1b[3~", kDelete},
      {"Insert", "\x1b[2~", kInsert},
      {"Ctrl+End", "\x1b[1;5F", kCtrlEnd},
      {"F1", "\x1bOP", kF1},
      {"F12", "\x1b[24~", kF12},
      {"Up", "\x1b[A", kUp},
      {"keypad Enter (keypad mode)", "\x1bOM", kEnter},
      {"Ctrl+Home", "\x1b[1;5H", kCtrlHome}}},
    // urxvt's keypad mode (\E=) leaves the cursor keys alone.
    {"rxvt-unicode-256color",
     false,
     {{"Left", "\x1b[D", kLeft},
      {"Right", "\x1b[C", kRight},
      {"Ctrl+Left", "\x1bOd", kCtrlLeft},
      {"Ctrl+Right", "\x1bOc", kCtrlRight},
      {"Shift+Left", "\x1b[d", kLeft},
      {"Home", "\x1b[7~", kHome},
      {"End", "\x1b[8~", kEnd},
      {"Delete", "\x1b[3~", kDelete},
      {"Insert", "\x1b[2~", kInsert},
      {"Ctrl+End", "\x1b[8^", kCtrlEnd},
      {"Ctrl+Home", "\x1b[7^", kCtrlHome},
      {"Ctrl+PgDn", "\x1b[6^", kCtrlPageDown},
      {"F1", "\x1b[11~", kF1},
      {"F12", "\x1b[24~", kF12},
      {"Up", "\x1b[A", kUp},
      {"keypad Enter (keypad mode)", "\x1bOM", kEnter},
      {"Shift+Home", "\x1b[7$", kHome},
      {"Shift+End", "\x1b[8$", kEnd},
      {"Shift+Delete", "\x1b[3$", kDelete}}},
    // st outside keypad mode names the editing commands; in it, VT220 keys.
    {"st-256color",
     false,
     {{"Left", "\x1b[D", kLeft},
      {"Left (keypad mode)", "\x1bOD", kLeft},
      {"Right", "\x1b[C", kRight},
      {"Ctrl+Left", "\x1b[1;5D", kCtrlLeft},
      {"Ctrl+Right", "\x1b[1;5C", kCtrlRight},
      {"Home", "\x1b[H", kHome},
      {"Home (keypad mode)", "\x1b[1~", kHome},
      {"Shift+Home", "\x1b[2J", kHome},
      {"End", "\x1b[4~", kEnd},
      {"Shift+End", "\x1b[K", kEnd},
      {"Delete", "\x1b[P", kDelete},
      {"Delete (keypad mode)", "\x1b[3~", kDelete},
      {"Shift+Delete", "\x1b[2K", kDelete},
      {"Insert", "\x1b[4h", kInsert},
      {"Insert (keypad mode)", "\x1b[2~", kInsert},
      {"Shift+Insert", "\x1b[4l", kInsert},
      {"Ctrl+End", "\x1b[J", kCtrlEnd},
      {"Ctrl+End (keypad mode)", "\x1b[1;5F", kCtrlEnd},
      {"F1", "\x1bOP", kF1},
      {"F12", "\x1b[24~", kF12},
      {"Up", "\x1b[A", kUp},
      // st drops Ctrl with Home: the key is Home. Its keypad Enter is CR in
      // both modes.
      {"Ctrl+Home", "\x1b[H", kHome},
      {"Ctrl+Home (keypad mode)", "\x1b[1~", kHome}}},
    // tmux sends Ctrl-J for keypad Enter outside keypad mode, hence smkx.
    {"tmux-256color",
     false,
     {{"Left", "\x1b[D", kLeft},
      {"Left (keypad mode)", "\x1bOD", kLeft},
      {"Right", "\x1b[C", kRight},
      {"Ctrl+Left", "\x1b[1;5D", kCtrlLeft},
      {"Ctrl+Right", "\x1b[1;5C", kCtrlRight},
      {"Home", "\x1b[1~", kHome},
      {"End", "\x1b[4~", kEnd},
      {"Delete", "\x1b[3~", kDelete},
      {"Insert", "\x1b[2~", kInsert},
      {"Ctrl+End", "\x1b[1;5F", kCtrlEnd},
      {"Ctrl+Home", "\x1b[1;5H", kCtrlHome},
      {"Ctrl+PgDn", "\x1b[6;5~", kCtrlPageDown},
      {"F1", "\x1bOP", kF1},
      {"F12", "\x1b[24~", kF12},
      {"Up", "\x1b[A", kUp},
      {"keypad Enter", "\n", kCtrlJ},
      {"keypad Enter (keypad mode)", "\x1bOM", kEnter}}},
    {"screen-256color",
     true,
     {{"Home", "\x1b[1~", kHome},
      {"Ctrl+Left", "\x1b[1;5D", kCtrlLeft},
      {"keypad Enter (keypad mode)", "\x1bOM", kEnter}}},
    // GNU screen passes on the keys it has no name for (Ctrl+arrows) as the
    // terminal outside sent them.
    {"screen",
     false,
     {{"Left", "\x1b[D", kLeft},
      {"Left (keypad mode)", "\x1bOD", kLeft},
      {"Right", "\x1b[C", kRight},
      {"Ctrl+Left", "\x1b[1;5D", kCtrlLeft},
      {"Ctrl+Right", "\x1b[1;5C", kCtrlRight},
      {"Home", "\x1b[1~", kHome},
      {"End", "\x1b[4~", kEnd},
      {"Delete", "\x1b[3~", kDelete},
      {"Insert", "\x1b[2~", kInsert},
      {"Ctrl+End", "\x1b[1;5F", kCtrlEnd},
      {"F1", "\x1bOP", kF1},
      {"F12", "\x1b[24~", kF12},
      {"Up", "\x1b[A", kUp},
      {"keypad Enter (keypad mode)", "\x1bOM", kEnter}}},
    // The console has no keypad mode in its entry and sends Ctrl+arrows as
    // the plain arrows: word moves are Ctrl-B and Ctrl-F there.
    {"linux",
     false,
     {{"Left", "\x1b[D", kLeft},
      {"Right", "\x1b[C", kRight},
      {"Ctrl+Left", "\x1b[D", kLeft},
      {"Home", "\x1b[1~", kHome},
      {"End", "\x1b[4~", kEnd},
      {"Delete", "\x1b[3~", kDelete},
      {"Insert", "\x1b[2~", kInsert},
      {"F1", "\x1b[[A", kF1},
      {"F5", "\x1b[[E", {0, scan::kF1 + 4}},
      {"F12", "\x1b[24~", kF12},
      {"Up", "\x1b[A", kUp},
      {"PgUp", "\x1b[5~", kPageUp}}},
};

std::string expect(PcKey pc) {
  return show({{pc, false}});
}

TEST(KeyFamilies, EveryEditingKeyOfEveryFamily) {
  for (const Family& family : kFamilies) {
    TerminalKeyboard keyboard(family.term, family.inside_tmux);
    EXPECT_FALSE(keyboard.strings.empty()) << family.term << ": no terminfo keys read";
    for (const Row& row : family.rows)
      EXPECT_EQ(keyboard.decode(row.bytes), expect(row.pc)) << family.term << ' ' << row.key;
    for (const Row& row : kControlKeys)
      EXPECT_EQ(keyboard.decode(row.bytes), expect(row.pc)) << family.term << ' ' << row.key;
  }
}

// The terminal's key strings win over the built-in forms and come whole;
// bytes that only begin one wait for the rest.
TEST(KeyFamilies, KeyStringsOfTheEntryWin) {
  KeyStrings strings = {{"\x1b[P", {0, scan::kF1}}, {"\x1bOM", {0, 100}}, {"\x1b[1;5Dx", {0, 101}}};
  KeyDecoder decoder;
  decoder.key_strings = &strings;
  std::vector<DecodedKey> out;
  decoder_bytes_in(decoder, as_bytes("\x1b[P\x1bOM\x1b[1;5D"), out);
  EXPECT_EQ(show(out), "{0,59}{0,100}") << "\\E[1;5D could still become the longer string";
  decoder_bytes_in(decoder, as_bytes("x\x1b[1;5D"), out);
  decoder_timeout(decoder, out);
  EXPECT_EQ(show(out), "{0,59}{0,100}{0,101}{0,115}");
}

TEST(KeyFamilies, UnknownNamesAndNonEscapeStringsAreLeftOut) {
  KeyStrings strings = key_strings_from_terminfo(
      {{"kich1", "\x1b[2~"}, {"kbs", "\x1b[9~"}, {"kdch1", "\x7f"}, {"kLFT5", "\x1b[1;5D"}});
  ASSERT_EQ(strings.size(), 2u);
  EXPECT_EQ(strings[0].key, (PcKey{0, scan::kInsert}));
  EXPECT_EQ(strings[1].key, (PcKey{0, scan::kCtrlLeft}));
}

}  // namespace
}  // namespace kestrin::platform
