// SPDX-License-Identifier: MIT
#include "app/answers/answers_commands.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "app/answer_search/answer_search.h"
#include "app/answers/answers_file.h"
#include "app/answers/nearest_answers.h"
#include "app/answers/typed_answers.h"
#include "app/tube/saved_answers.h"
#include "app/tube/tube_file_layout.h"
#include "app/tube/tube_file_reader.h"
#include "app/tube/tube_file_refusal.h"
#include "console/channel/channel.h"
#include "console/channel/tool_io.h"
#include "console/numbers/extended.h"
#include "console/screen/display_text.h"
#include "console/stop/error_messages.h"

namespace kestrin {
namespace {

void say(const std::string& text) {
  tool_message(text + "\n");
}

std::string lost_lines_text(const Recovery& recovery, const std::string& shown) {
  std::string text;
  // A search that spent its budget has not shown the lines lost.
  const std::string said = recovery.gave_up ? ": the search for typed values gave up on this line"
                                            : ": no typed values give this line";
  for (int line : recovery.lost_lines)
    text.append(shown).append(": line ").append(std::to_string(line)).append(said).append("\n");
  return text;
}

// The search over a well-formed tube data file (its lost lines named), or
// nothing after saying where the file is not one.
std::optional<Recovery> search(const std::string& bytes, const std::string& shown) {
  try {
    Recovery recovery = recover_answers<Extended>(bytes);
    if (!recovery.lost_lines.empty()) tool_message(lost_lines_text(recovery, shown));
    return recovery;
  } catch (const MalformedTubeFile& m) {
    say(shown + ": " + refusal_text(m));
    return std::nullopt;
  }
}

// An answers file: its first 15 lines, each fitting its question; what
// follows them (the S and E) is not read. A shorter file (answers kept
// through a stop) leaves the questions after its last line empty.
std::optional<EditAnswers> read_answers_file(const std::string& bytes, const std::string& shown) {
  std::vector<std::string> given = answers_file_lines(bytes);
  if (given.empty()) {
    say(shown + ": line 1: the answers end before the question");
    return std::nullopt;
  }
  TypedAnswers answers = type_answers(given);
  if (answers.refused_line != 0) {
    say(shown + ": line " + std::to_string(answers.refused_line) + ": " + answers.refusal);
    return std::nullopt;
  }
  return EditAnswers{answers.lines, true,
                     static_cast<int>(std::min(given.size(), answers.lines.size())), ""};
}

// A tube data file by its shape, whatever its line ends: its tube name line
// holds a quoted text, where an answers file has S, E or nothing.
bool looks_like_tube_file(std::string_view bytes) {
  for (int n = 1; n < line_of(&TubeRecord::tube_name); ++n) {
    const std::size_t end = bytes.find('\n');
    if (end == std::string_view::npos) return false;
    bytes.remove_prefix(end + 1);
  }
  return bytes.starts_with('"');
}

// The name the answers' S saves under, or the reason S refuses it.
std::string refused_name(const AnswerLines& answers) {
  try {
    check_output_name(type_answer_lines<Extended>(answers).record.file_name);
    return "";
  } catch (const RunError& error) {
    return std::string(error_message(error.code));
  }
}

}  // namespace

int run_answers(const std::string& file) {
  const std::string shown = host_name_display(file);
  std::optional<std::string> bytes = load_tool_file(file, shown, "tube data file");
  if (!bytes) return 1;
  // The answers typed for this very file, where they were kept, else the
  // search's.
  std::optional<AnswerLines> answers = saved_answers(*bytes);
  if (!answers) {
    std::optional<Recovery> recovery = search(*bytes, shown);
    if (!recovery || !recovery->lost_lines.empty()) return 1;
    answers = recovery->answers;
  }
  // Answers that S then refuses would only move the failure to the save;
  // --edit still opens such a file, to mend the name on screen 1.
  if (std::string refusal = refused_name(*answers); !refusal.empty()) {
    say(shown + ": line " + std::to_string(line_of(&TubeRecord::tube_name)) + ": " + refusal +
        ": S saves under no such name");
    return 1;
  }
  std::string out;
  for (const std::string& line : *answers) out += line + "\n";
  out += "S\nE\n";
  tool_output(out);
  tool_flush();
  return 0;
}

std::optional<EditAnswers> edit_answers(const std::string& file) {
  const std::string shown = host_name_display(file);
  std::optional<std::string> bytes = load_tool_file(file, shown, "tube data file");
  if (!bytes) return std::nullopt;
  if (!looks_like_tube_file(*bytes)) return read_answers_file(*bytes, shown);
  if (std::optional<AnswerLines> typed = saved_answers(*bytes))
    return EditAnswers{*typed, false, 0, ""};
  std::optional<Recovery> recovery = search(*bytes, shown);
  if (!recovery) return std::nullopt;
  if (recovery->lost_lines.empty()) return EditAnswers{recovery->answers, false, 0, ""};
  // A file to mend: the screens open with the values as read back.
  if (!tool_await_enter(shown + ": Enter opens the screens with the nearest values\n"))
    return std::nullopt;
  EditAnswers edit{nearest_answers(read_tube_file(*bytes).tube), false, 0, ""};
  edit.end_note = lost_lines_text(*recovery, shown);
  return edit;
}

}  // namespace kestrin
