// STUB: replaced by the text screen implementation.
#include "console/text_screen.h"
#include <cstdlib>
namespace kestrin {
// Stands in for a console without having one: the screen calls do nothing, the key calls return at
// once with no key, and the text operations work on plain strings without raising run errors. None
// of these functions changes text_screen.
TextScreen text_screen{};
void init_console() {}
void set_color(std::optional<int>, std::optional<int>, CallSite) {}
void clear_screen() {}
void locate(std::optional<int>, std::optional<int>, CallSite) {}
void put_char(std::uint8_t) {}
void new_line() {}
void scroll_window() {}
void print_line(std::string_view, CallSite) {}
std::optional<KeyPress> read_key(bool) { return std::nullopt; }
std::string poll_key() { return {}; }
void discard_keys() {}
void wait_for_key() {}
void show_cursor(CursorShape) {}
void hide_cursor() {}
void flush_display() {}
void write_standard_output(std::string_view) {}
std::string repeat_char(int count, int code, CallSite) { return std::string(static_cast<std::size_t>(count), static_cast<char>(code)); }
std::string to_upper(std::string text) { return text; }
// Only the sign of the result has a meaning; its size may differ between libraries.
int compare_text(std::string_view a, std::string_view b) { return a.compare(b); }
// The joined text is complete before target changes, so a or b may view target itself.
void join_text(std::string& target, std::string_view a, std::string_view b, CallSite) { target = std::string(a) + std::string(b); }
void assign_text(std::string& target, std::string_view value) { target = value; }
void end_program() { std::exit(0); }
void restore_console() {}
}  // namespace kestrin
