// SPDX-License-Identifier: MIT
// The line editor: one line typed and edited in place on the screen, with
// the keys of the command table and the type-ahead batch.
#include "console/input/line_editor.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <optional>

#include "console/screen/controls.h"
#include "console/screen/display.h"
#include "console/screen/edit_command.h"
#include "console/screen/keys.h"
#include "console/screen/text_screen.h"
#include "console/stop/error_stop.h"
#include "platform/process/standard_streams.h"

namespace kestrin {
namespace {

// The code of a control character: ctrl('A') is 1.
constexpr std::uint8_t ctrl(char letter) {
  return static_cast<std::uint8_t>(letter - '@');
}

constexpr std::size_t kBatchSize = 16;

struct EditLine {
  std::array<std::uint8_t, kMaxLineLength> chars{};
  std::size_t length = 0;
  std::size_t cursor = 0;
  bool insert_mode = false;
  bool finished = false;
  std::array<std::uint8_t, kBatchSize> typeahead{};
  std::size_t typeahead_length = 0;
};

// ---- Keys ----------------------------------------------------------------------

// A redirected standard input ends a line with CR, LF or CR LF; the LF of a
// CR LF is dropped when it is read, possibly by the next line's editor.
bool after_cr = false;

// The next key, waiting for it; nothing when the input has run out.
std::optional<KeyPress> next_key() {
  if (!text_screen.input_redirected) return read_key(true);
  flush_display();
  for (;;) {
    int byte = platform::stdin_read_byte();
    if (byte == platform::kStdinBreak) return KeyPress{ctrl('C'), 0};  // on a line-mode terminal
    if (byte < 0) return std::nullopt;
    bool lf_of_cr_lf = byte == '\n' && after_cr;
    after_cr = byte == '\r';
    if (lf_of_cr_lf) continue;
    if (byte == '\n') byte = '\r';
    return KeyPress{static_cast<std::uint8_t>(byte), 0};
  }
}

bool more_keys_waiting() {
  return text_screen.input_redirected ? platform::stdin_ready() : key_waiting();
}

// A key is either a character typed into the line or a command.
struct Action {
  bool is_character;
  std::uint8_t character;
  EditCommand command;
};

// The control codes that name no command of the editor.
constexpr std::uint8_t kTypedControls[] = {ctrl('A'), ctrl('D'), ctrl('O'), ctrl('P'),
                                           ctrl('Q'), ctrl('S'), ctrl('V'), ctrl('W'),
                                           ctrl('X'), ctrl('Y'), ctrl('Z')};

Action translate(KeyPress key) {
  if (key.edit_code != 0) return {false, 0, static_cast<EditCommand>(key.edit_code)};
  std::uint8_t code = key.code;
  if (code >= ' ' || typed_as_character(code)) return {true, code, EditCommand::none};
  switch (code) {
    case ctrl('['):  // Esc
      return {false, 0, EditCommand::erase_line};
    case ctrl('@'):  // NUL, a 0 byte of redirected input
      return {false, 0, EditCommand::null_key};
    default:
      return {false, 0, static_cast<EditCommand>(code)};
  }
}

bool ends_insert_mode(EditCommand command) {
  switch (command) {
    using enum EditCommand;
    case word_left:
    case break_key:
    case erase_to_end:
    case word_right:
    case line_feed:
    case home:
    case accept:
    case end:
    case erase_line:
    case right:
    case left:
      return true;
    default:
      return false;
  }
}

// ---- The echo ----------------------------------------------------------------------

void echo_glyph(std::uint8_t code) {
  if (echo_on()) display_put_glyph(code);
}

void echo_beep() {
  if (echo_on()) display_put_char(kBell);
}

// One cell back: one column left, from column 1 to column 80 of the row above.
void step_back(std::size_t cells) {
  if (!echo_on()) return;
  int& row = text_screen.cursor_row;
  int& column = text_screen.cursor_column;
  for (; cells > 0; --cells) {
    if (column > 1) {
      --column;
    } else if (row > 1) {
      --row;
      column = kScreenColumns;
    }
  }
}

// ---- Editing -----------------------------------------------------------------------

// The cursor must not rest in the pending wrap: writing the cell under it and
// stepping back shows it at column 1 of the next row.
void settle_wrap(const EditLine& e) {
  if (!echo_on() || text_screen.cursor_column <= kScreenColumns) return;
  echo_glyph(e.cursor < e.length ? e.chars[e.cursor] : ' ');
  step_back(1);
}

// After a change at index `changed`, with the display cursor on the cell of
// index `shown`: the text from `changed` on is written again, the cells of a
// shortened tail blanked, and the display cursor put on the cell of `cursor`.
void redraw(const EditLine& e, std::size_t shown, std::size_t changed, std::size_t old_length) {
  std::size_t steps = shown - changed;
  step_back(steps);
  for (std::size_t i = changed; i < e.length; ++i) echo_glyph(e.chars[i]);
  if (old_length > e.length) {
    std::size_t removed = old_length - e.length;
    for (std::size_t i = 0; i < removed; ++i) echo_glyph(' ');
    step_back(removed);
    steps += removed;
  }
  step_back(e.length - e.cursor);
  steps += e.length - e.cursor;
  if (steps == 0) settle_wrap(e);
}

// n characters at the cursor; a batch that does not fit whole is refused whole.
void put_in(EditLine& e, const std::uint8_t* text, std::size_t n) {
  if (n == 0) return;
  std::size_t old_length = e.length;
  if (e.insert_mode) {
    if (e.length + n > kMaxLineLength) return echo_beep();
    std::memmove(&e.chars[e.cursor + n], &e.chars[e.cursor], e.length - e.cursor);
    e.length += n;
  } else {
    std::size_t past_end = e.cursor + n > e.length ? e.cursor + n - e.length : 0;
    if (e.length + past_end > kMaxLineLength) return echo_beep();
    e.length += past_end;
  }
  std::memcpy(&e.chars[e.cursor], text, n);
  std::size_t old_cursor = e.cursor;
  e.cursor += n;
  redraw(e, old_cursor, old_cursor, old_length);
}

void put_batch(EditLine& e) {
  std::size_t n = e.typeahead_length;
  e.typeahead_length = 0;
  put_in(e, e.typeahead.data(), n);
}

void remove_at(EditLine& e, std::size_t index) {
  std::memmove(&e.chars[index], &e.chars[index + 1], e.length - index - 1);
  --e.length;
}

// Forward moves write the characters passed over again.
void advance_to(EditLine& e, std::size_t target) {
  while (e.cursor < target) echo_glyph(e.chars[e.cursor++]);
}

void back_to(EditLine& e, std::size_t target) {
  step_back(e.cursor - target);
  e.cursor = target;
}

bool is_word_char(std::uint8_t c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

std::size_t word_right_target(const EditLine& e) {
  std::size_t i = e.cursor;
  while (i < e.length && is_word_char(e.chars[i])) ++i;
  while (i < e.length && !is_word_char(e.chars[i])) ++i;
  return i;
}

std::size_t word_left_target(const EditLine& e) {
  std::size_t i = e.cursor;
  while (i > 0 && !is_word_char(e.chars[i - 1])) --i;
  while (i > 0 && is_word_char(e.chars[i - 1])) --i;
  return i;
}

void add_to_batch(EditLine& e, std::uint8_t c) {
  if (e.typeahead_length == kBatchSize) put_batch(e);
  e.typeahead[e.typeahead_length++] = c;
}

void run_command(EditLine& e, EditCommand command) {
  std::size_t old_length = e.length;
  switch (command) {
    using enum EditCommand;
    case word_left:
      back_to(e, word_left_target(e));
      break;
    case break_key:
      e.finished = true;
      advance_to(e, e.length);
      break_stop();
    case erase_to_end:
      e.length = e.cursor;
      redraw(e, e.cursor, e.cursor, old_length);
      break;
    case word_right:
      advance_to(e, word_right_target(e));
      settle_wrap(e);
      break;
    case delete_left:
      if (e.cursor > 0) {
        std::size_t shown = e.cursor--;
        remove_at(e, e.cursor);
        redraw(e, shown, e.cursor, old_length);
      } else if (e.length > 0) {
        remove_at(e, 0);
        redraw(e, 0, 0, old_length);
      }
      break;
    case tab: {
      std::array<std::uint8_t, 8> blanks;
      blanks.fill(' ');
      put_in(e, blanks.data(), tab_blanks(e.cursor));
      break;
    }
    case home:
      back_to(e, 0);
      break;
    case accept: {
      int row = text_screen.cursor_row;
      int column = text_screen.cursor_column;
      advance_to(e, e.length);
      if (echo_on()) {
        text_screen.cursor_row = row;
        text_screen.cursor_column = column;
      }
      e.finished = true;
      break;
    }
    case end:
      advance_to(e, e.length);
      settle_wrap(e);
      break;
    case toggle_insert:
      e.insert_mode = !e.insert_mode;
      break;
    case toggle_key_line:
      set_key_line(!text_screen.key_line);
      break;
    case erase_line: {
      std::size_t shown = e.cursor;
      e.cursor = 0;
      e.length = 0;
      redraw(e, shown, 0, old_length);
      break;
    }
    case right:
      if (e.cursor < e.length) {
        advance_to(e, e.cursor + 1);
        settle_wrap(e);
      } else {
        add_to_batch(e, ' ');
      }
      break;
    case left:
      if (e.cursor > 0) back_to(e, e.cursor - 1);
      break;
    case delete_here:
      if (e.cursor < e.length) {
        remove_at(e, e.cursor);
        redraw(e, e.cursor, e.cursor, old_length);
      }
      break;
    case line_feed:
      break;
    default:
      if (command >= f1 && command <= f12) break;  // function keys carry no text
      echo_beep();
  }
}

}  // namespace

bool typed_as_character(std::uint8_t control_code) {
  for (std::uint8_t typed : kTypedControls)
    if (typed == control_code) return true;
  return false;
}

bool echo_on() {
  return !(text_screen.input_redirected && text_screen.output_redirected);
}

std::string edit_line(CallSite site, std::string_view initial) {
  EditLine e;
  if (echo_on() && text_screen.cursor_column > kScreenColumns) {
    echo_glyph(' ');
    step_back(1);
  }
  put_in(e, reinterpret_cast<const std::uint8_t*>(initial.data()), initial.size());
  while (!e.finished) {
    if (e.typeahead_length > 0 && !more_keys_waiting()) put_batch(e);
    if (echo_on()) show_cursor(e.insert_mode ? CursorShape::insert : CursorShape::normal);
    std::optional<KeyPress> key = next_key();
    hide_cursor();
    if (!key) {
      // The input ran out: the line ends as by End, and the run stops.
      put_batch(e);
      advance_to(e, e.length);
      settle_wrap(e);
      raise_error(kInputPastEndOfFile, site);
    }
    Action action = translate(*key);
    if (action.is_character) {
      add_to_batch(e, action.character);
      continue;
    }
    put_batch(e);
    if (ends_insert_mode(action.command)) e.insert_mode = false;
    run_command(e, action.command);
  }
  return std::string(e.chars.begin(), e.chars.begin() + static_cast<std::ptrdiff_t>(e.length));
}

}  // namespace kestrin
