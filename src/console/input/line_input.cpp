// SPDX-License-Identifier: MIT
// Line input: the "? " prompt, the line editor, and the typed line split
// into items that are stored only when the whole line fits the fields.
#include "console/input/line_input.h"

#include <deque>
#include <new>
#include <vector>

#include "console/input/line_editor.h"
#include "console/input/line_fit.h"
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

// The initial texts of the calls to come (--edit); empty in a plain run.
std::deque<std::string> preset_texts;
// How many of them are taken as if Enter was pressed on them (--edit --at).
std::size_t preset_accepted = 0;

}  // namespace

void preset_lines(std::vector<std::string> texts, std::size_t accepted) {
  preset_texts.assign(std::make_move_iterator(texts.begin()), std::make_move_iterator(texts.end()));
  preset_accepted = accepted;
}

std::string read_fields(std::string_view prompt, std::span<const Field> fields, CallSite site) {
  std::string initial;
  bool accepted = false;
  if (!preset_texts.empty()) {
    initial = std::move(preset_texts.front());
    preset_texts.pop_front();
    accepted = preset_accepted > 0;
    if (accepted) --preset_accepted;
  }
  for (;;) {
    write_text(prompt);
    write_text("? ");
    std::string line;
    if (accepted) {
      // Shown as the line editor would have left it, Enter pressed at once.
      line = std::move(initial);
      if (!text_screen.output_redirected) write_text(line);
    } else {
      // A terminal in its own line mode cannot show a line to edit: there an
      // empty line keeps the initial text and anything typed replaces it.
      line = edit_line(site, text_screen.line_mode ? std::string_view() : initial);
      if (text_screen.line_mode && line.empty()) line = initial;
    }
    initial.clear();
    if (text_screen.line_mode && accepted) {
      write_text(line);  // nothing typed, so nothing echoed
      new_line();
    } else if (text_screen.line_mode) {
      // The terminal has echoed the line and its end.
      text_screen.stream_column = 1;
    } else if (text_screen.output_redirected) {
      write_text(line);
      new_line();
      if (echo_on()) display_new_line();
    } else {
      new_line();
    }

    std::vector<FieldType> types;
    types.reserve(fields.size());
    for (const Field& field : fields)
      types.push_back(std::holds_alternative<std::string*>(field) ? FieldType::text
                                                                  : FieldType::single);
    LineFit fit = fit_line(line, types);
    if (fit.fits) {
      for (std::size_t k = 0; k < fields.size(); ++k) {
        if (auto* text = std::get_if<std::string*>(&fields[k]))
          assign_text(**text, std::get<std::string>(fit.values[k]), site);
        else
          *std::get<float*>(fields[k]) = std::get<float>(fit.values[k]);
      }
      return line;
    }
    new_line();
    if (fit.error) {
      write_text(error_message(*fit.error));
      new_line();
    }
    write_text(error_message(kRedoFromStart));
    new_line();
    accepted = false;
  }
}

}  // namespace kestrin
