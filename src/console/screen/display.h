// SPDX-License-Identifier: MIT
// The grid on the display: colours, clearing, placing, output at the cursor,
// the cursor itself and bringing the terminal up to date.
#pragma once

#include <cstdint>
#include <optional>

#include "console/errors/call_site.h"
#include "console/screen/text_screen.h"

namespace kestrin {

// The first-use work, done by the first operation that touches the display.
void activate_screen();

void set_color(std::optional<int> foreground, std::optional<int> background,
               CallSite site = CallSite::current());
void clear_screen();
void locate(std::optional<int> row, std::optional<int> column, CallSite site = CallSite::current());
void scroll_window();

// Row 25 as the function-key labels (on) or blank in the current colour (off).
void set_key_line(bool on);

// The display even while standard output is redirected (the line editor's
// echo). display_put_glyph shows any code as its glyph, controls included.
void display_put_char(std::uint8_t code);
void display_put_glyph(std::uint8_t code);
void display_new_line();

// The cursor while line input waits; any later output hides it again.
void show_cursor(CursorShape shape);
void hide_cursor();

// Brings the terminal up to date; done before every wait, poll or pause.
void flush_display();

}  // namespace kestrin
