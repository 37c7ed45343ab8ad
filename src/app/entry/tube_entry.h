// SPDX-License-Identifier: MIT
// The program cycle with its four data-entry screens.
#pragma once

namespace kestrin {

// The program notice at row 23, column 19, in white on blue.
void show_credits();

// The endless cycle: screens 1-4, the curve computation, the menu. Returns
// never; the menu's exit and the error stop end the process.
[[noreturn]] void run_tube_entry();

}  // namespace kestrin
