// SPDX-License-Identifier: MIT
// What the renderer sends outside the grid: the notice on a terminal too
// small for it, and the blanking of the cells beside and below it.
#pragma once

#include <string>

#include "platform/terminal/terminal_view.h"

namespace kestrin::platform {

// The terminal is smaller than the grid: a cleared screen in its default
// colours and, in the middle, the size needed and the size there is.
void show_notice(TerminalView& view, RenderTarget target, std::string& out);

// The cells beside and below the grid, in the terminal's default colours.
void blank_outside(TerminalView& view, RenderTarget target, std::string& out);

}  // namespace kestrin::platform
