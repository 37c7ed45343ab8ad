// SPDX-License-Identifier: MIT
// Line input: the "? " prompt, the line editor, and the typed line split
// into items that are stored only when the whole line fits the fields.
#include "console/input/line_input.h"

#include <deque>
#include <new>
#include <optional>
#include <vector>

#include "console/input/line_editor.h"
#include "console/screen/display.h"
#include "console/screen/print.h"
#include "console/screen/text_functions.h"
#include "console/screen/text_screen.h"
#include "console/stop/error_messages.h"

namespace kestrin {
namespace {

void write_text(std::string_view text) {
  for (char c : text) put_char(static_cast<unsigned char>(c));
}

bool is_blank(char c) {
  return c == ' ' || c == '\t' || c == '\n';
}

using PendingValue = std::variant<std::string, float>;

// The initial texts of the calls to come (--edit); empty in a plain run.
std::deque<std::string> preset_texts;

}  // namespace

void preset_lines(std::vector<std::string> texts) {
  preset_texts.assign(std::make_move_iterator(texts.begin()), std::make_move_iterator(texts.end()));
}

TextItem take_text_item(std::string_view line, std::size_t position) {
  try {
    std::size_t i = position;
    while (i < line.size() && is_blank(line[i])) ++i;
    if (i < line.size() && line[i] == '"') {
      std::size_t start = i + 1;
      std::size_t close = line.find('"', start);
      if (close == std::string_view::npos)
        return {std::string(line.substr(start)), line.size(), kEndOfLine};
      std::string text(line.substr(start, close - start));
      i = close + 1;
      while (i < line.size() && is_blank(line[i])) ++i;
      if (i == line.size()) return {std::move(text), i, kEndOfLine};
      return {std::move(text), i + 1, static_cast<unsigned char>(line[i])};
    }
    std::size_t comma = line.find(',', i);
    std::size_t end = comma == std::string_view::npos ? line.size() : comma;
    std::size_t last = end;
    while (last > i && line[last - 1] == ' ') --last;
    std::string text(line.substr(i, last - i));
    if (comma == std::string_view::npos) return {std::move(text), line.size(), kEndOfLine};
    return {std::move(text), comma + 1, ','};
  } catch (const std::bad_alloc&) {
    raise_error(kOutOfStringSpace);
  }
}

std::string read_fields(std::string_view prompt, std::span<const Field> fields, CallSite site) {
  std::string initial;
  if (!preset_texts.empty()) {
    initial = std::move(preset_texts.front());
    preset_texts.pop_front();
  }
  for (;;) {
    write_text(prompt);
    write_text("? ");
    // A terminal in its own line mode cannot show a line to edit: there an
    // empty line keeps the initial text and anything typed replaces it.
    std::string line = edit_line(site, text_screen.line_mode ? std::string_view() : initial);
    if (text_screen.line_mode && line.empty()) line = initial;
    initial.clear();
    if (text_screen.line_mode) {
      // The terminal has echoed the line and its end.
      text_screen.stream_column = 1;
    } else if (text_screen.output_redirected) {
      write_text(line);
      new_line();
      if (echo_on()) display_new_line();
    } else {
      new_line();
    }

    // Every item is taken with errors coming back here; the values are kept
    // aside until the whole line has passed.
    std::vector<PendingValue> values;
    std::optional<ErrorNumber> error;
    bool fits = true;
    std::size_t position = 0;
    for (std::size_t k = 0; k < fields.size() && fits; ++k) {
      int separator;
      try {
        if (std::holds_alternative<std::string*>(fields[k])) {
          TextItem item = take_text_item(line, position);
          values.emplace_back(std::move(item.text));
          position = item.next;
          separator = item.separator;
        } else {
          NumberItem item = take_number_item(line, position, FieldType::single, site);
          values.emplace_back(item.value);
          position = item.next;
          separator = item.separator;
        }
      } catch (const RunError& failure) {
        error = failure.code;
        fits = false;
        break;
      } catch (const std::bad_alloc&) {
        error = kOutOfStringSpace;
        fits = false;
        break;
      }
      int expected = k + 1 < fields.size() ? ',' : kEndOfLine;
      if (separator != expected) fits = false;
    }

    if (fits) {
      for (std::size_t k = 0; k < fields.size(); ++k) {
        if (auto* text = std::get_if<std::string*>(&fields[k]))
          assign_text(**text, std::get<std::string>(values[k]), site);
        else
          *std::get<float*>(fields[k]) = std::get<float>(values[k]);
      }
      return line;
    }
    new_line();
    if (error) {
      write_text(error_message(*error));
      new_line();
    }
    write_text(error_message(kRedoFromStart));
    new_line();
  }
}

}  // namespace kestrin
