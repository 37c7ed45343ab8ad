// SPDX-License-Identifier: MIT
#include "app/tube/answer_lines.h"

#include <vector>

#include "console/input/line_editor.h"
#include "console/input/line_fit.h"
#include "console/input/text_item.h"
#include "console/numbers/extended.h"
#include "console/numbers/number_input.h"

namespace kestrin {
namespace {

// The text must come back as one item ending the line, so a comma that splits it fails even if the
// first part reads well.
bool reads_back(const std::string& line, std::string_view text) {
  if (line.size() > kMaxLineLength) return false;
  TextItem item = take_text_item(line, 0);
  return item.separator == kEndOfLine && item.text == text;
}

}  // namespace

std::optional<std::string> typed_text_line(std::string_view text) {
  for (char c : text) {
    const auto code = static_cast<unsigned char>(c);
    if (code < ' ' && !typed_as_character(code)) return std::nullopt;
  }
  std::string plain(text);
  // The plain form is tried first, so quotes appear only where needed: A,B would end its item at
  // the comma and goes on to the quoted form.
  if (reads_back(plain, text)) return plain;
  std::string quoted = "\"" + plain + "\"";
  if (reads_back(quoted, text)) return quoted;
  // This saves one character: a text of kMaxLineLength - 1 fits with the opening quote alone.
  quoted.pop_back();  // a quoted item may run to the end of the line
  if (reads_back(quoted, text)) return quoted;
  return std::nullopt;
}

template <class E>
TypedTube type_answer_lines(const AnswerLines& lines) {
  TypedTube typed{};
  TubeRecord& r = typed.record;
  for (std::size_t q = 0; q < lines.size(); ++q) {
    const Question& question = kQuestions[q];
    std::vector<FieldType> types(static_cast<std::size_t>(question.count()),
                                 question.text != nullptr ? FieldType::text : FieldType::single);
    LineFit fit = fit_line_in<E>(lines[q], types);
    if (!fit.fits) {
      // Lines count from 1, leaving 0 for success. Fields of earlier lines stay filled, but
      // file_name is not yet formed.
      typed.refused_line = static_cast<int>(q) + 1;
      typed.refused_error = fit.error.value_or(kNoError);
      return typed;
    }
    // The std::get types must match the FieldType list built above, or std::get throws.
    if (question.text != nullptr)
      r.*question.text = std::get<std::string>(fit.values[0]);
    else if (question.single != nullptr)
      r.*question.single = std::get<float>(fit.values[0]);
    else
      for (std::size_t j = 0; j < kPoints; ++j)
        (r.*question.points)[j] = std::get<float>(fit.values[j]);
  }
  r.file_name = r.tube_name + std::string(kTubeFileExtension);
  return typed;
}

// The template body is visible only here, so each backend needs its own instantiation to link.
template TypedTube type_answer_lines<SoftExtended>(const AnswerLines&);
#if KESTRIN_EXTENDED_IS_X87
template TypedTube type_answer_lines<X87Extended>(const AnswerLines&);
#endif

}  // namespace kestrin
