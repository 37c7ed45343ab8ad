// SPDX-License-Identifier: MIT
// Bytes meant for standard output: the error report, CONS: and CON.
#pragma once

#include <string_view>

namespace kestrin {

// On the display they act as on a teletype at the grid cursor (CR, LF with
// scrolling, BEL, every other code a glyph, the cells keeping their colours);
// when standard output is redirected they are written as they are.
void write_standard_output(std::string_view bytes);
// The error stop's texts: the same, but on the display each cell takes the
// current colours, so the text can be read whatever the cell showed.
void write_stop_text(std::string_view bytes);
// On the display, the rest of the cursor's row blank in the current colours;
// the cursor stays. Nothing on a redirected standard output.
void clear_rest_of_row();

}  // namespace kestrin
