// SPDX-License-Identifier: MIT
// Why the screens refuse a typed line: their own message ("Redo from start",
// or the error shown before it), then what in the line made it so.
#pragma once

#include <string>
#include <string_view>

#include "app/tube/questions.h"
#include "console/input/line_fit.h"

namespace kestrin {

// For a line that does not fit `question` (`fit` is its fit):
//   Redo from start: 7 values, 8 asked
//   Redo from start: "O" is not a number
//   Overflow: "1E39"
std::string refusal_reason(std::string_view line, const Question& question, const LineFit& fit);

// For a line holding a key that types no answer (CR, NUL, Esc, ...):
//   Redo from start: code 13, which no key types
std::string command_code_reason(int code);

}  // namespace kestrin
