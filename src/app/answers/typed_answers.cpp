// SPDX-License-Identifier: MIT
#include "app/answers/typed_answers.h"

#include <algorithm>

#include "app/answers/refusal_reason.h"
#include "console/input/line_fit.h"
#include "console/input/typed_keys.h"
#include "console/numbers/extended.h"

namespace kestrin {

TypedAnswers type_answers(const std::vector<std::string>& given) {
  TypedAnswers answers;
  const std::size_t count = std::min(given.size(), answers.lines.size());
  // The first line holding a key that types no answer, and that key.
  std::size_t command_line = 0;
  int command = 0;
  for (std::size_t q = 0; q < count; ++q) {
    TypedKeys keys = type_keys(given[q]);
    answers.lines[q] = std::move(keys.line);
    if (keys.command && command_line == 0) {
      command_line = q + 1;
      command = *keys.command;
    }
  }
  answers.typed = type_answer_lines<Extended>(answers.lines);
  const auto fit_refused = static_cast<std::size_t>(answers.typed.refused_line);
  // The screens take the lines in order: the earlier refusal is the one seen.
  if (command_line != 0 && (fit_refused == 0 || command_line <= fit_refused)) {
    answers.refused_line = static_cast<int>(command_line);
    answers.refusal = command_code_reason(command);
  } else if (fit_refused != 0 && fit_refused <= count) {
    const std::string& line = answers.lines[fit_refused - 1];
    const Question& question = kQuestions[fit_refused - 1];
    std::vector<FieldType> types(static_cast<std::size_t>(question.count()),
                                 question.text != nullptr ? FieldType::text : FieldType::single);
    answers.refused_line = static_cast<int>(fit_refused);
    answers.refusal = refusal_reason(line, question, fit_line(line, types));
  }
  return answers;
}

}  // namespace kestrin
