// SPDX-License-Identifier: MIT
#include "app/answers/answers_commands.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "app/answer_search/answer_search.h"
#include "app/answers/answers_file.h"
#include "app/tube/tube_file_reader.h"
#include "console/channel/tool_io.h"
#include "console/numbers/extended.h"
#include "console/screen/display_text.h"

namespace kestrin {
namespace {

constexpr std::size_t kFoundShown = 24;

void say(const std::string& text) {
  tool_message(text + "\n");
}

// The answers of a tube data file, or nothing after naming what is lost.
std::optional<AnswerLines> recover(const std::string& bytes, const std::string& shown) {
  try {
    Recovery recovery = recover_answers<Extended>(bytes);
    for (int line : recovery.lost_lines)
      say(shown + ": line " + std::to_string(line) + ": no typed values give this line");
    if (!recovery.lost_lines.empty()) return std::nullopt;
    return recovery.answers;
  } catch (const MalformedTubeFile& m) {
    const std::string found = !m.found_is_bytes ? m.found
                              : m.found.empty()
                                  ? "nothing"
                                  : "\"" + code_page_437_display(m.found, kFoundShown) + "\"";
    say(shown + ": line " + std::to_string(m.place.line) + ", field " +
        std::to_string(m.place.field) + ": expected " + m.expected + ", found " + found);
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
  AnswerLines lines;
  for (std::size_t q = 0; q < lines.size() && q < given.size(); ++q) lines[q] = std::move(given[q]);
  TypedTube typed = type_answer_lines<Extended>(lines);
  if (typed.refused_line != 0 && static_cast<std::size_t>(typed.refused_line) <= given.size()) {
    say(shown + ": line " + std::to_string(typed.refused_line) +
        ": line input refuses this answer");
    return std::nullopt;
  }
  return EditAnswers{lines, true, static_cast<int>(std::min(given.size(), lines.size()))};
}

}  // namespace

int run_answers(const std::string& file) {
  const std::string shown = host_name_display(file);
  std::optional<std::string> bytes = load_tool_file(file, shown, "tube data file");
  if (!bytes) return 1;
  std::optional<AnswerLines> answers = recover(*bytes, shown);
  if (!answers) return 1;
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
  // A tube data file ends its lines with CR LF; an answers file with LF.
  const bool tube_file =
      bytes->find("\r\n") != std::string::npos && bytes->find("\r\n") == bytes->find('\n') - 1;
  if (!tube_file) return read_answers_file(*bytes, shown);
  std::optional<AnswerLines> answers = recover(*bytes, shown);
  if (!answers) return std::nullopt;
  return EditAnswers{*answers, false, 0};
}

}  // namespace kestrin
