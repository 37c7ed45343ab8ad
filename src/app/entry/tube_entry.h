// SPDX-License-Identifier: MIT
// The program cycle with its four data-entry screens.
#pragma once

#include <string>

#include "app/tube/answer_lines.h"

namespace kestrin {

// `kestrin --edit`, before the cycle starts: the first pass's lines start
// with `lines`. When they came from the answers file `answers_file` (its
// first `given` lines) and that is one of the kept answers files, the
// answers typed go on in it. The first `accepted` of them (--at), of those
// the file gives, are taken as if Enter was pressed on each, so the cursor
// waits on the one after.
void preset_answers(const AnswerLines& lines, const std::string& answers_file, int given,
                    int accepted = 0);

// The program notice at row 23, column 19, in white on blue.
void show_credits();

// The endless cycle: screens 1-4, the curve computation, the menu. Returns
// never; the menu's exit and the error stop end the process.
[[noreturn]] void run_tube_entry();

}  // namespace kestrin
