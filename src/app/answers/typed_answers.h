// SPDX-License-Identifier: MIT
// The answers of an answers file typed as the screens take them: each line
// what the line editor makes of its bytes (a Tab as blanks), then fitted to
// its question; the first line the screens refuse, and why.
#pragma once

#include <string>
#include <vector>

#include "app/tube/answer_lines.h"

namespace kestrin {

struct TypedAnswers {
  AnswerLines lines;  // as the editor makes them; questions past the file's end empty
  TypedTube typed;    // the fields they give
  // 0, or the first of the file's lines (1-15) the screens refuse, with the
  // screens' message and why ("Redo from start: 7 values, 8 asked").
  int refused_line = 0;
  std::string refusal;
};

// `given` are the file's lines; those after the fifteenth are not looked at.
TypedAnswers type_answers(const std::vector<std::string>& given);

}  // namespace kestrin
