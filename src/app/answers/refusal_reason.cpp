// SPDX-License-Identifier: MIT
#include "app/answers/refusal_reason.h"

#include <algorithm>
#include <cstddef>

#include "console/input/line_editor.h"
#include "console/screen/display_text.h"
#include "console/stop/error_messages.h"

namespace kestrin {
namespace {

constexpr std::size_t kItemShown = 24;

// Appended, not concatenated, in this file: GCC 12 warns falsely of an
// overlap in a chain of + on short literals.
std::string redo(std::string_view why) {
  std::string text(error_message(kRedoFromStart));
  text += ": ";
  text += why;
  return text;
}

std::string quoted(std::string_view text) {
  std::string shown = "\"";
  shown += code_page_437_display(text, kItemShown);
  shown += '"';
  return shown;
}

std::string_view trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") + 1 - first);
}

// The k-th comma-separated piece: a number item never holds a comma, so it
// is the k-th item of a line of numbers.
std::string_view piece(std::string_view line, std::size_t k) {
  for (; k > 0; --k) {
    const std::size_t comma = line.find(',');
    if (comma == std::string_view::npos) return {};
    line.remove_prefix(comma + 1);
  }
  return line.substr(0, line.find(','));
}

std::string values(std::size_t given, int asked) {
  std::string text = std::to_string(given);
  text += given == 1 ? " value, " : " values, ";
  text += std::to_string(asked);
  text += " asked";
  return text;
}

std::string text_reason(std::string_view line) {
  const std::string_view item = trimmed(line);
  if (!item.starts_with('"')) return redo("a comma ends the text; type it between double quotes");
  const std::size_t close = item.find('"', 1);
  std::string why = "text after the closing quote, ";
  why += quoted(trimmed(item.substr(close + 1)));
  return redo(why);
}

}  // namespace

std::string refusal_reason(std::string_view line, const Question& question, const LineFit& fit) {
  if (line.size() > kMaxLineLength) {
    std::string why = std::to_string(line.size());
    why += " characters, ";
    why += std::to_string(kMaxLineLength);
    why += " fit a line";
    return redo(why);
  }
  if (question.text != nullptr) {
    if (fit.error) return std::string(error_message(*fit.error));
    return text_reason(line);
  }
  const int asked = question.count();
  const std::string_view item = trimmed(piece(line, fit.failed_field));
  if (fit.error) {
    std::string text(error_message(*fit.error));
    text += ": ";
    text += quoted(item);
    return text;
  }
  const std::size_t pieces =
      static_cast<std::size_t>(std::count(line.begin(), line.end(), ',')) + 1;
  if (trimmed(line).empty()) {
    std::string why = "no value, ";
    why += std::to_string(asked);
    why += " asked";
    return redo(why);
  }
  // Too many, or the line ended at the field: a count; else the item is no number.
  if (fit.failed_field >= static_cast<std::size_t>(asked) || fit.failed_field == pieces)
    return redo(values(pieces, asked));
  std::string why = quoted(item);
  why += " is not a number";
  return redo(why);
}

std::string command_code_reason(int code) {
  std::string why = "code ";
  why += std::to_string(code);
  why += ", which no key types";
  return redo(why);
}

}  // namespace kestrin
