// SPDX-License-Identifier: MIT
// The text screen: the cell grid with its cursor and colours, the output
// controls, redirected standard output, the keyboard as PC keys, the text
// operations, and the normal end of the run.
#include "console/screen/text_screen.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>

#include "console/channel/channel.h"
#include "platform/keyboard/keyboard.h"
#include "platform/process/signals.h"
#include "platform/process/standard_streams.h"
#include "platform/terminal/terminal_profile.h"

namespace kestrin {

TextScreen text_screen{};

namespace {

TextScreen& ts = text_screen;

// A key that key_waiting saw but nobody has taken yet.
std::optional<KeyPress> held_key;

void fill_row(int row, std::uint8_t attribute) {
  for (Cell& cell : ts.grid[row - 1]) cell = {32, attribute};
}

bool in_window(int row) {
  return row >= kWindowTop && row <= kWindowBottom;
}

}  // namespace

// ---- Start-up and first use ------------------------------------------------

void claim_standard_streams() {
  platform::open_closed_standard_streams();
}

void init_console() {
  // Every run, also one without a terminal: a signal must still remove a
  // save's temporary file.
  platform::install_signal_handlers();
  platform::TerminalStart start = platform::terminal_start();
  ts = TextScreen{};
  // What the console shows at start is not known here; the terminal keeps it
  // until the program writes over it.
  for (int row = 1; row <= kScreenRows; ++row) fill_row(row, 7);
  ts.foreground = 7;
  ts.background = 0;
  ts.attribute = 7;
  ts.cursor_shape = CursorShape::normal;
  ts.cursor_row = std::clamp(start.cursor_row, 1, kScreenRows);
  ts.cursor_column = std::clamp(start.cursor_column, 1, kScreenColumns);
  if (ts.cursor_row == kScreenRows) {
    ts.cursor_row = kWindowBottom;
    ts.scroll_pending = true;
  }
  ts.line_mode = start.line_mode;
  ts.input_redirected = !start.stdin_is_terminal || start.line_mode;
  ts.output_redirected = !start.stdout_is_terminal || start.line_mode;
  ts.has_display = start.has_display;
  if (start.profile != nullptr)
    platform::keyboard_use(&start.profile->keys, &start.profile->charset.input);
  ts.stream_column = 1;
  held_key.reset();
}

void activate_screen() {
  ts.cursor_visible = false;
  if (ts.activated) return;
  ts.activated = true;
  if (ts.scroll_pending) {
    ts.scroll_pending = false;
    scroll_window();
  }
}

// ---- Colours, clearing, placing ----------------------------------------------

void set_color(std::optional<int> foreground, std::optional<int> background, CallSite site) {
  activate_screen();
  if (!foreground && !background) raise_error(kIllegalFunctionCall, site);
  int fg = foreground.value_or(ts.foreground);
  int bg = background.value_or(ts.background);
  if (fg < 0 || fg > 31 || bg < 0 || bg > 15) raise_error(kIllegalFunctionCall, site);
  ts.foreground = fg;
  ts.background = bg;
  // A cell shows only backgrounds 0-7; foregrounds 16-31 blink.
  ts.attribute = static_cast<std::uint8_t>((fg >= 16 ? 128 : 0) + (bg % 8) * 16 + fg % 16);
}

void set_key_line(bool on) {
  ts.key_line = on;
  fill_row(kScreenRows, ts.attribute);
  if (!on) return;
  // Eight cells per key: its number, then its (always empty) label.
  for (int key = 1; key <= 10; ++key) {
    Cell* cell = &ts.grid[kScreenRows - 1][std::ptrdiff_t{key - 1} * 8];
    if (key < 10) {
      cell[0].code = static_cast<std::uint8_t>('0' + key);
    } else {
      cell[0].code = '1';
      cell[1].code = '0';
    }
  }
}

void clear_screen() {
  activate_screen();
  for (int row = kWindowTop; row <= kWindowBottom; ++row) fill_row(row, ts.attribute);
  if (ts.key_line)
    set_key_line(true);
  else
    fill_row(kScreenRows, ts.attribute);
  ts.cursor_row = kWindowTop;
  ts.cursor_column = 1;
  platform::terminal_screen_cleared();
}

void locate(std::optional<int> row, std::optional<int> column, CallSite site) {
  int r = row.value_or(ts.cursor_row);
  int c = column.value_or(ts.cursor_column);
  if (row) {
    bool allowed = in_window(r) || (r == kScreenRows && !ts.key_line);
    if (!allowed) raise_error(kIllegalFunctionCall, site);
  }
  if (column && (c < 1 || c > kScreenColumns)) raise_error(kIllegalFunctionCall, site);
  activate_screen();
  ts.cursor_row = r;
  ts.cursor_column = c;
}

// ---- Output on the display ---------------------------------------------------

void scroll_window() {
  std::memmove(&ts.grid[kWindowTop - 1], &ts.grid[kWindowTop],
               sizeof(ts.grid[0]) * (kWindowBottom - kWindowTop));
  fill_row(kWindowBottom, ts.attribute);
}

void display_new_line() {
  activate_screen();
  ts.cursor_column = 1;
  if (ts.cursor_row == kScreenRows) ts.cursor_row = kWindowBottom;
  if (ts.cursor_row == kWindowBottom)
    scroll_window();
  else
    ++ts.cursor_row;
}

void display_put_glyph(std::uint8_t code) {
  activate_screen();
  if (ts.cursor_column > kScreenColumns) display_new_line();
  ts.grid[ts.cursor_row - 1][ts.cursor_column - 1] = {code, ts.attribute};
  ++ts.cursor_column;
}

void display_put_char(std::uint8_t code) {
  activate_screen();
  int& row = ts.cursor_row;
  int& column = ts.cursor_column;
  switch (code) {
    case 7:
      platform::terminal_beep();
      break;
    case 9:
      do display_put_glyph(32);
      while ((ts.cursor_column - 1) % 8 != 0);
      break;
    case 10:
    case 13:
      display_new_line();
      break;
    case 11:
      row = kWindowTop;
      column = 1;
      break;
    case 12:
      clear_screen();
      break;
    case 28:
      if (column < kScreenColumns)
        ++column;
      else if (in_window(row) && row != kWindowBottom) {
        ++row;
        column = 1;
      }
      break;
    case 29:
      if (column > 1)
        --column;
      else if (in_window(row) && row != kWindowTop) {
        --row;
        column = kScreenColumns;
      }
      break;
    case 30:
      if (in_window(row) && row != kWindowTop) --row;
      break;
    case 31:
      if (in_window(row) && row != kWindowBottom) ++row;
      break;
    default:
      display_put_glyph(code);
  }
}

// ---- Output on a redirected standard output ------------------------------------

namespace {

// One code as the redirected stream takes it; the stream column follows.
void stream_put(std::string& out, std::uint8_t code) {
  int& column = ts.stream_column;
  if (code == 10 || code == 13) {
    out += "\r\n";
    column = 1;
    return;
  }
  out += static_cast<char>(code);
  if (code == 11 || code == 12)
    column = 1;
  else if (code == 9)
    column = (column - 1) / 8 * 8 + 9;
  else
    ++column;
}

void stream_write(std::string_view bytes) {
  std::string out;
  for (char c : bytes) stream_put(out, static_cast<unsigned char>(c));
  platform::stdout_write(out);
}

}  // namespace

// ---- Output ----------------------------------------------------------------------

void put_char(std::uint8_t code) {
  if (ts.output_redirected) {
    activate_screen();
    std::uint8_t byte = code;
    stream_write(std::string_view(reinterpret_cast<const char*>(&byte), 1));
  } else {
    display_put_char(code);
  }
}

void new_line() {
  if (ts.output_redirected) {
    activate_screen();
    stream_write("\r");
  } else {
    display_new_line();
  }
}

void print_line(std::string_view text, CallSite) {
  activate_screen();
  long column = ts.output_redirected ? ts.stream_column : ts.cursor_column;
  std::size_t n = text.size();
  if (column != 1 && static_cast<long>(n) > 81 - column) new_line();
  if (ts.output_redirected) {
    stream_write(text);
    stream_write("\r");
    return;
  }
  // Runs of printable codes go into the row as one block; controls and row
  // ends take the character-by-character road.
  std::size_t i = 0;
  while (i < n) {
    auto code = static_cast<std::uint8_t>(text[i]);
    if (code < 32 || ts.cursor_column > kScreenColumns) {
      display_put_char(code);
      ++i;
      continue;
    }
    std::size_t room = static_cast<std::size_t>(kScreenColumns + 1 - ts.cursor_column);
    std::size_t run = 0;
    while (run < room && i + run < n && static_cast<std::uint8_t>(text[i + run]) >= 32) ++run;
    Cell* cell = &ts.grid[ts.cursor_row - 1][ts.cursor_column - 1];
    for (std::size_t k = 0; k < run; ++k)
      cell[k] = {static_cast<std::uint8_t>(text[i + k]), ts.attribute};
    ts.cursor_column += static_cast<int>(run);
    i += run;
  }
  display_new_line();
}

namespace {

// A teletype on the grid: CR, LF with scrolling, BEL, every other code a
// glyph; the cells keep their colours unless `recolour`.
void write_on_grid(std::string_view bytes, bool recolour) {
  activate_screen();
  for (char byte : bytes) {
    const unsigned char code = static_cast<unsigned char>(byte);
    switch (code) {
      case 13:
        ts.cursor_column = 1;
        break;
      case 10: {
        int column = ts.cursor_column;
        display_new_line();
        ts.cursor_column = column;
        break;
      }
      case 7:
        platform::terminal_beep();
        break;
      default: {
        if (ts.cursor_column > kScreenColumns) display_new_line();
        Cell& cell = ts.grid[ts.cursor_row - 1][ts.cursor_column - 1];
        cell.code = code;
        if (recolour) cell.attribute = ts.attribute;
        ++ts.cursor_column;
      }
    }
  }
}

}  // namespace

void write_standard_output(std::string_view bytes) {
  if (ts.output_redirected) {
    platform::stdout_write(bytes);
    return;
  }
  write_on_grid(bytes, false);
}

void write_stop_text(std::string_view bytes) {
  if (ts.output_redirected) {
    platform::stdout_write(bytes);
    return;
  }
  write_on_grid(bytes, true);
}

void clear_rest_of_row() {
  if (ts.output_redirected) return;
  activate_screen();
  for (int column = ts.cursor_column; column <= kScreenColumns; ++column)
    ts.grid[ts.cursor_row - 1][column - 1] = {32, ts.attribute};
}

// ---- Cursor and presenting ---------------------------------------------------------

void show_cursor(CursorShape shape) {
  activate_screen();
  ts.cursor_visible = true;
  ts.cursor_shape = shape;
}

void hide_cursor() {
  ts.cursor_visible = false;
}

void flush_display() {
  // A line-mode terminal shows the prompt before the user types the answer.
  if (ts.line_mode) platform::stdout_flush();
  // Until the program first touches the display, the terminal keeps what it
  // showed at start: the grid does not know that content.
  if (!ts.has_display || !ts.activated) return;
  platform::CursorStyle style = platform::CursorStyle::hidden;
  if (ts.cursor_visible)
    style = ts.cursor_shape == CursorShape::insert ? platform::CursorStyle::block
                                                   : platform::CursorStyle::underline;
  // The cursor in the colour the next typed character gets.
  platform::terminal_present(ts.grid, ts.cursor_row, std::min(ts.cursor_column, kScreenColumns),
                             style, ts.attribute & 15);
}

// ---- Keyboard ------------------------------------------------------------------------

namespace {

struct ExtendedKey {
  std::uint8_t scan;
  std::uint8_t edit_code;
};
constexpr ExtendedKey kExtendedKeys[] = {
    {59, 32}, {60, 33},  {61, 34},  {62, 35}, {63, 36}, {64, 37}, {65, 38},  {66, 39},  {67, 40},
    {68, 41}, {133, 42}, {134, 43}, {77, 28}, {75, 29}, {72, 30}, {80, 31},  {119, 12}, {71, 11},
    {79, 14}, {82, 18},  {83, 127}, {115, 2}, {116, 6}, {117, 5}, {118, 26},
};

KeyPress extended_key(std::uint8_t scan) {
  for (ExtendedKey key : kExtendedKeys)
    if (key.scan == scan) return {scan, key.edit_code};
  return {scan, 128};
}

}  // namespace

KeyPress key_from_pc(std::uint8_t character, std::uint8_t scan) {
  if (character != 0) {
    // The separate cursor block of an enhanced keyboard reports 224 or 240.
    if ((character == 224 || character == 240) && scan != 0) return extended_key(scan);
    return {character, 0};
  }
  if (scan != 0) return extended_key(scan);
  return {0, 3};  // Ctrl-Break
}

std::optional<KeyPress> read_key(bool wait) {
  if (held_key) {
    KeyPress key = *held_key;
    held_key.reset();
    return key;
  }
  // A wait that ends without a key (a resize, a continue after a stop) is a
  // cue to present the grid again.
  for (;;) {
    flush_display();
    std::optional<platform::PcKey> key = platform::keyboard_read(wait);
    if (key) return key_from_pc(key->character, key->scan);
    if (!wait || platform::keyboard_gone()) return std::nullopt;
  }
}

bool key_waiting() {
  // Only a look at the keyboard: a present here would show the grid between
  // the keys of a burst, with the cursor hidden while the line takes them.
  if (!held_key) {
    std::optional<platform::PcKey> key = platform::keyboard_read(false);
    if (key) held_key = key_from_pc(key->character, key->scan);
  }
  return held_key.has_value();
}

std::string poll_key() {
  if (ts.input_redirected) {
    flush_display();
    int byte = platform::stdin_read_byte();
    if (byte == platform::kStdinBreak) return std::string(1, '\3');  // Ctrl-C: a key here
    if (byte < 0) end_program();
    return std::string(1, static_cast<char>(byte));
  }
  std::optional<KeyPress> key = read_key(false);
  if (!key) {
    // A keyboard that has gone ends the run as the end of redirected input does.
    if (platform::keyboard_gone()) end_program();
    return {};
  }
  if (key->edit_code == 0) return std::string(1, static_cast<char>(key->code));
  return std::string{'\0', static_cast<char>(key->code)};
}

void wait_for_key() {
  if (ts.input_redirected || held_key) return;
  held_key = read_key(true);
}

void discard_keys() {
  held_key.reset();
  platform::keyboard_discard();
}

// ---- Text operations ---------------------------------------------------------------------

std::string repeat_char(int count, int code, CallSite site) {
  if (count < 0 || static_cast<std::size_t>(count) > kMaxTextLength)
    raise_error(kIllegalFunctionCall, site);
  try {
    return std::string(static_cast<std::size_t>(count), static_cast<char>(code & 0xFF));
  } catch (const std::bad_alloc&) {
    raise_error(kOutOfStringSpace, site);
  }
}

std::string to_upper(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return text;
}

int compare_text(std::string_view a, std::string_view b) {
  std::size_t common = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < common; ++i) {
    auto x = static_cast<unsigned char>(a[i]);
    auto y = static_cast<unsigned char>(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

void join_text(std::string& target, std::string_view a, std::string_view b, CallSite site) {
  if (a.size() + b.size() > kMaxTextLength) raise_error(kIllegalFunctionCall, site);
  try {
    // Built aside first: a or b may be the target itself.
    std::string joined;
    joined.reserve(a.size() + b.size());
    joined.append(a).append(b);
    target = std::move(joined);
  } catch (const std::bad_alloc&) {
    raise_error(kOutOfStringSpace, site);
  }
}

void assign_text(std::string& target, std::string_view value, CallSite site) {
  try {
    target.assign(value);
  } catch (const std::bad_alloc&) {
    raise_error(kOutOfStringSpace, site);
  }
}

// ---- End of the run ---------------------------------------------------------------------------

void restore_console() {
  if (ts.key_line) {
    ts.key_line = false;
    fill_row(kScreenRows, 7);
  }
  int column = std::min(ts.cursor_column, kScreenColumns);
  if (ts.has_display && ts.activated)
    platform::terminal_present(ts.grid, ts.cursor_row, column, platform::CursorStyle::hidden);
  platform::terminal_restore(ts.cursor_row, column);
}

void end_program() {
  close_all_channels();
  restore_console();
  platform::stdout_flush();
  std::exit(0);
}

}  // namespace kestrin
