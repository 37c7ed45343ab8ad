// SPDX-License-Identifier: MIT
// The answers to the fifteen questions of the four screens, one typed line
// each, in the order asked: tube name, cooling, the eight single values of
// screens 2 and 3, the five lines of eight values of screen 4.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "app/tube/questions.h"
#include "app/tube/tube_record.h"
#include "console/errors/run_error.h"

namespace kestrin {

using AnswerLines = std::array<std::string, kQuestionCount>;

// The line that line input reads back as exactly `text` for a text
// question (between double quotes when it holds a comma or leading or
// trailing blanks), or nothing when no typed line gives it.
std::optional<std::string> typed_text_line(std::string_view text);

struct TypedTube {
  TubeRecord record;  // the entered fields; file_name formed as screen 1 does
  int refused_line;   // 0, or the first line (1-15) that does not fit its question
  // The error line input shows before "Redo from start" for that line
  // (kNoError when the items just do not fit).
  ErrorNumber refused_error = kNoError;
};

// The entered fields that typing the lines gives, each line read as line
// input reads it (items, separators, numbers in backend E).
template <class E>
TypedTube type_answer_lines(const AnswerLines& lines);

}  // namespace kestrin
