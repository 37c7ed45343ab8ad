// SPDX-License-Identifier: MIT
// Line input: the "? " prompt, the line editor working in place on the
// screen, and the typed line split into items that are stored only when the
// whole line fits the fields.
#include "console/line_input.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <deque>
#include <new>
#include <optional>
#include <vector>

#include "console/text_screen.h"
#include "platform/standard_streams.h"

namespace kestrin {
namespace {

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
    if (byte == platform::kStdinBreak) return KeyPress{3, 0};  // Ctrl-C on a line-mode terminal
    if (byte < 0) return std::nullopt;
    bool lf_of_cr_lf = byte == 10 && after_cr;
    after_cr = byte == 13;
    if (lf_of_cr_lf) continue;
    if (byte == 10) byte = 13;
    return KeyPress{static_cast<std::uint8_t>(byte), 0};
  }
}

bool more_keys_waiting() {
  return text_screen.input_redirected ? platform::stdin_ready() : key_waiting();
}

// A key is either a character typed into the line or a numbered command.
struct Action {
  bool is_character;
  std::uint8_t value;
};

Action translate(KeyPress key) {
  if (key.edit_code != 0) return {false, key.edit_code};
  std::uint8_t code = key.code;
  if (code >= 32) return {true, code};
  switch (code) {
    case 1:
    case 4:
    case 15:
    case 16:
    case 17:
    case 19:
    case 22:
    case 23:
    case 24:
    case 25:
    case 26:
      return {true, code};
    case 27:
      return {false, 21};
    case 0:
      return {false, 16};
    default:
      return {false, code};
  }
}

bool ends_insert_mode(std::uint8_t command) {
  switch (command) {
    case 2:
    case 3:
    case 5:
    case 6:
    case 10:
    case 11:
    case 13:
    case 14:
    case 21:
    case 28:
    case 29:
      return true;
    default:
      return false;
  }
}

// ---- The echo ----------------------------------------------------------------------

// With both standard streams redirected nothing is shown and the display
// cursor stays where it is.
bool echo_on() {
  return !(text_screen.input_redirected && text_screen.output_redirected);
}

void echo_glyph(std::uint8_t code) {
  if (echo_on()) display_put_glyph(code);
}

void echo_beep() {
  if (echo_on()) display_put_char(7);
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

void run_command(EditLine& e, std::uint8_t command) {
  std::size_t old_length = e.length;
  switch (command) {
    case 2:
      back_to(e, word_left_target(e));
      break;
    case 3:
      e.finished = true;
      advance_to(e, e.length);
      break_stop();
    case 5:
      e.length = e.cursor;
      redraw(e, e.cursor, e.cursor, old_length);
      break;
    case 6:
      advance_to(e, word_right_target(e));
      settle_wrap(e);
      break;
    case 8:
      if (e.cursor > 0) {
        std::size_t shown = e.cursor--;
        remove_at(e, e.cursor);
        redraw(e, shown, e.cursor, old_length);
      } else if (e.length > 0) {
        remove_at(e, 0);
        redraw(e, 0, 0, old_length);
      }
      break;
    case 9: {
      std::array<std::uint8_t, 8> blanks;
      blanks.fill(' ');
      put_in(e, blanks.data(), 8 - e.cursor % 8);
      break;
    }
    case 11:
      back_to(e, 0);
      break;
    case 13: {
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
    case 14:
      advance_to(e, e.length);
      settle_wrap(e);
      break;
    case 18:
      e.insert_mode = !e.insert_mode;
      break;
    case 20:
      set_key_line(!text_screen.key_line);
      break;
    case 21: {
      std::size_t shown = e.cursor;
      e.cursor = 0;
      e.length = 0;
      redraw(e, shown, 0, old_length);
      break;
    }
    case 28:
      if (e.cursor < e.length) {
        advance_to(e, e.cursor + 1);
        settle_wrap(e);
      } else {
        add_to_batch(e, ' ');
      }
      break;
    case 29:
      if (e.cursor > 0) back_to(e, e.cursor - 1);
      break;
    case 127:
      if (e.cursor < e.length) {
        remove_at(e, e.cursor);
        redraw(e, e.cursor, e.cursor, old_length);
      }
      break;
    case 10:
      break;
    default:
      if (command >= 32 && command <= 43) break;  // function keys carry no text
      echo_beep();
  }
}

// ---- Reading the fields ------------------------------------------------------------

void write_text(std::string_view text) {
  for (char c : text) put_char(static_cast<unsigned char>(c));
}

bool is_blank(char c) {
  return c == ' ' || c == '\t' || c == '\n';
}

using PendingValue = std::variant<std::string, float>;

// The initial texts of the calls to come (--edit); empty in a plain run.
std::deque<std::string> preset_texts;

}  // namespace

void preset_lines(std::vector<std::string> texts) {
  preset_texts.assign(std::make_move_iterator(texts.begin()), std::make_move_iterator(texts.end()));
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
      add_to_batch(e, action.value);
      continue;
    }
    put_batch(e);
    if (ends_insert_mode(action.value)) e.insert_mode = false;
    run_command(e, action.value);
  }
  return std::string(e.chars.begin(), e.chars.begin() + static_cast<std::ptrdiff_t>(e.length));
}

TextItem take_text_item(std::string_view line, std::size_t position) {
  try {
    std::size_t i = position;
    while (i < line.size() && is_blank(line[i])) ++i;
    if (i < line.size() && line[i] == '"') {
      std::size_t start = i + 1;
      std::size_t close = line.find('"', start);
      if (close == std::string_view::npos)
        return {std::string(line.substr(start)), line.size(), kEndOfLine};
      std::string text(line.substr(start, close - start));
      i = close + 1;
      while (i < line.size() && is_blank(line[i])) ++i;
      if (i == line.size()) return {std::move(text), i, kEndOfLine};
      return {std::move(text), i + 1, static_cast<unsigned char>(line[i])};
    }
    std::size_t comma = line.find(',', i);
    std::size_t end = comma == std::string_view::npos ? line.size() : comma;
    std::size_t last = end;
    while (last > i && line[last - 1] == ' ') --last;
    std::string text(line.substr(i, last - i));
    if (comma == std::string_view::npos) return {std::move(text), line.size(), kEndOfLine};
    return {std::move(text), comma + 1, ','};
  } catch (const std::bad_alloc&) {
    raise_error(kOutOfStringSpace);
  }
}

void read_fields(std::string_view prompt, std::span<const Field> fields, CallSite site) {
  std::string initial;
  if (!preset_texts.empty()) {
    initial = std::move(preset_texts.front());
    preset_texts.pop_front();
  }
  for (;;) {
    write_text(prompt);
    write_text("? ");
    std::string line = edit_line(site, initial);
    initial.clear();
    if (text_screen.line_mode) {
      // The terminal has echoed the line and its end.
      text_screen.stream_column = 1;
    } else if (text_screen.output_redirected) {
      write_text(line);
      new_line();
      if (echo_on()) display_new_line();
    } else {
      new_line();
    }

    // Every item is taken with errors coming back here; the values are kept
    // aside until the whole line has passed.
    std::vector<PendingValue> values;
    std::optional<ErrorNumber> error;
    bool fits = true;
    std::size_t position = 0;
    for (std::size_t k = 0; k < fields.size() && fits; ++k) {
      int separator;
      try {
        if (std::holds_alternative<std::string*>(fields[k])) {
          TextItem item = take_text_item(line, position);
          values.emplace_back(std::move(item.text));
          position = item.next;
          separator = item.separator;
        } else {
          NumberItem item = take_number_item(line, position, FieldType::single, site);
          values.emplace_back(item.value);
          position = item.next;
          separator = item.separator;
        }
      } catch (const RunError& failure) {
        error = failure.code;
        fits = false;
        break;
      } catch (const std::bad_alloc&) {
        error = kOutOfStringSpace;
        fits = false;
        break;
      }
      int expected = k + 1 < fields.size() ? ',' : kEndOfLine;
      if (separator != expected) fits = false;
    }

    if (fits) {
      for (std::size_t k = 0; k < fields.size(); ++k) {
        if (auto* text = std::get_if<std::string*>(&fields[k]))
          assign_text(**text, std::get<std::string>(values[k]), site);
        else
          *std::get<float*>(fields[k]) = std::get<float>(values[k]);
      }
      return;
    }
    new_line();
    if (error) {
      write_text(error_message(*error));
      new_line();
    }
    write_text(error_message(kRedoFromStart));
    new_line();
  }
}

}  // namespace kestrin
