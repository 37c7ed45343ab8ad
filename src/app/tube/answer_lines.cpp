// SPDX-License-Identifier: MIT
#include "app/tube/answer_lines.h"

#include <cstdint>

#include "console/input/line_editor.h"
#include "console/input/line_input.h"
#include "console/numbers/extended.h"
#include "console/numbers/number_input.h"

namespace kestrin {
namespace {

// Characters the line editor puts into a line; the other control codes are
// its commands, Tab becomes blanks.
bool can_be_typed(unsigned char c) {
  if (c >= 32) return true;
  switch (c) {
    case 1:
    case 4:
    case 15:
    case 16:
    case 17:
    case 19:
    case 22:
    case 23:
    case 24:
    case 25:
    case 26:
      return true;
    default:
      return false;
  }
}

bool reads_back(const std::string& line, std::string_view text) {
  if (line.size() > kMaxLineLength) return false;
  TextItem item = take_text_item(line, 0);
  return item.separator == kEndOfLine && item.text == text;
}

// One number item per field, commas between, the end of the line after the last.
template <class E>
bool take_numbers(const std::string& line, float* targets, int count, ErrorNumber& error) {
  if (line.size() > kMaxLineLength) return false;
  std::size_t position = 0;
  for (int k = 0; k < count; ++k) {
    try {
      NumberItem item =
          take_number_item_in<E>(line, position, FieldType::single, CallSite::current());
      if (item.separator != (k + 1 < count ? ',' : kEndOfLine)) return false;
      targets[k] = item.value;
      position = item.next;
    } catch (const RunError& failure) {
      error = failure.code;
      return false;
    }
  }
  return true;
}

}  // namespace

std::optional<std::string> typed_text_line(std::string_view text) {
  for (char c : text)
    if (!can_be_typed(static_cast<unsigned char>(c))) return std::nullopt;
  std::string plain(text);
  if (reads_back(plain, text)) return plain;
  std::string quoted = "\"" + plain + "\"";
  if (reads_back(quoted, text)) return quoted;
  quoted.pop_back();  // a quoted item may run to the end of the line
  if (reads_back(quoted, text)) return quoted;
  return std::nullopt;
}

template <class E>
TypedTube type_answer_lines(const AnswerLines& lines) {
  TypedTube typed{};
  TubeRecord& r = typed.record;
  std::string* texts[] = {&r.tube_name, &r.cooling};
  for (int q = 0; q < 2; ++q) {
    const std::string& line = lines[static_cast<std::size_t>(q)];
    TextItem item = take_text_item(line, 0);
    if (line.size() > kMaxLineLength || item.separator != kEndOfLine) {
      typed.refused_line = q + 1;
      return typed;
    }
    *texts[q] = item.text;
  }
  r.file_name = r.tube_name + ".TUB";
  float* singles[] = {&r.max_plate_voltage,        &r.plate_voltage_low,
                      &r.plate_voltage_high,       &r.amplification_factor,
                      &r.cathode_grid_capacitance, &r.plate_grid_capacitance,
                      &r.max_plate_dissipation,    &r.max_grid_dissipation};
  for (int q = 2; q < 10; ++q) {
    if (!take_numbers<E>(lines[static_cast<std::size_t>(q)], singles[q - 2], 1,
                         typed.refused_error)) {
      typed.refused_line = q + 1;
      return typed;
    }
  }
  float* points[] = {r.plate_current, r.grid_voltage_low, r.grid_voltage_high, r.grid_current_low,
                     r.grid_current_high};
  for (int q = 10; q < kQuestions; ++q) {
    if (!take_numbers<E>(lines[static_cast<std::size_t>(q)], points[q - 10], kPoints,
                         typed.refused_error)) {
      typed.refused_line = q + 1;
      return typed;
    }
  }
  return typed;
}

template TypedTube type_answer_lines<SoftExtended>(const AnswerLines&);
#if KESTRIN_EXTENDED_IS_X87
template TypedTube type_answer_lines<X87Extended>(const AnswerLines&);
#endif

}  // namespace kestrin
