// SPDX-License-Identifier: MIT
// The text screen: the 80x25 grid of coloured cells, the cursor, the colours,
// the scrolling text window (rows 1-24), the key line on row 25, the keyboard
// as PC keys, and the few text operations the screens need.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "console/stop/error_stop.h"
#include "platform/terminal/terminal.h"

namespace kestrin {

constexpr int kScreenRows = 25;
constexpr int kScreenColumns = 80;
constexpr int kWindowTop = 1;
constexpr int kWindowBottom = 24;
constexpr std::size_t kMaxTextLength = 32767;

using Cell = platform::DisplayCell;

struct KeyPress {
  std::uint8_t code;       // character code, or the scan code of an extended key
  std::uint8_t edit_code;  // 0 for an ordinary key; the editing code of an extended key
  friend bool operator==(KeyPress, KeyPress) = default;
};

enum class CursorShape : std::uint8_t { normal, insert };

// The one screen state of the run.
struct TextScreen {
  Cell grid[kScreenRows][kScreenColumns];
  int cursor_row;     // 1-25
  int cursor_column;  // 1-81; 81 is the pending wrap
  int foreground;     // 0-31 as last given to set_color
  int background;     // 0-15
  std::uint8_t attribute;
  bool cursor_visible;
  CursorShape cursor_shape;
  bool activated;
  bool scroll_pending;
  bool key_line;
  bool input_redirected;
  bool output_redirected;
  // The terminal keeps its own line mode (it cannot place a cursor): both
  // streams are redirected to it, and it has echoed every typed line.
  bool line_mode;
  bool has_display;
  int stream_column;  // column of redirected standard output, for the fit test
};
extern TextScreen text_screen;

// The run's very first step, before init_console and before any argument is
// looked at: a closed standard stream is opened on the null device, so that
// no file opened later can be taken for standard input, output or error.
void claim_standard_streams();

// Start-up, before the program's first statement.
void init_console();

void set_color(std::optional<int> foreground, std::optional<int> background,
               CallSite site = CallSite::current());
void clear_screen();
void locate(std::optional<int> row, std::optional<int> column, CallSite site = CallSite::current());
void put_char(std::uint8_t code);
void new_line();
void scroll_window();
void print_line(std::string_view text, CallSite site = CallSite::current());

// The first-use work, done by the first operation that touches the display.
void activate_screen();

// The display even while standard output is redirected (the line editor's
// echo). display_put_glyph shows any code as its glyph, controls included.
void display_put_char(std::uint8_t code);
void display_put_glyph(std::uint8_t code);
void display_new_line();

// Row 25 as the function-key labels (on) or blank in the current colour (off).
void set_key_line(bool on);

// Keyboard.
std::optional<KeyPress> read_key(bool wait);
// Whether a key is ready; a key seen here is delivered by the next read_key.
bool key_waiting();
// The key for what a PC keyboard reports: a character code and a scan code.
KeyPress key_from_pc(std::uint8_t character, std::uint8_t scan);
std::string poll_key();
// Blocks, without using the CPU, until a key is ready (it stays unread);
// returns at once with redirected input or a keyboard that has gone.
void wait_for_key();
void discard_keys();

// The cursor while line input waits; any later output hides it again.
void show_cursor(CursorShape shape);
void hide_cursor();

// Brings the terminal up to date; done before every wait, poll or pause.
void flush_display();

// Bytes written to standard output (error report, CONS:, CON). On the
// display they act as on a teletype at the grid cursor (CR, LF with
// scrolling, BEL, every other code a glyph, the cells keeping their colours);
// when standard output is redirected they are written as they are.
void write_standard_output(std::string_view bytes);
// The error stop's texts: the same, but on the display each cell takes the
// current colours, so the text can be read whatever the cell showed.
void write_stop_text(std::string_view bytes);
// On the display, the rest of the cursor's row blank in the current colours;
// the cursor stays. Nothing on a redirected standard output.
void clear_rest_of_row();

// Text operations.
std::string repeat_char(int count, int code, CallSite site = CallSite::current());
std::string to_upper(std::string text);
int compare_text(std::string_view a, std::string_view b);  // <0, 0, >0
void join_text(std::string& target, std::string_view a, std::string_view b,
               CallSite site = CallSite::current());
void assign_text(std::string& target, std::string_view value, CallSite site = CallSite::current());

// Normal end: close every channel, give the console back, exit status 0.
[[noreturn]] void end_program();

// Gives the console back with its content unchanged (key line off, cursor
// shown at the grid cursor with the start-up shape).
void restore_console();

}  // namespace kestrin
