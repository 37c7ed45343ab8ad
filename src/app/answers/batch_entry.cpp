// SPDX-License-Identifier: MIT
#include "app/answers/batch_entry.h"

#include <new>
#include <optional>

#include "app/answers/answers_file.h"
#include "app/answers/typed_answers.h"
#include "app/tube/answer_lines.h"
#include "app/tube/curve.h"
#include "app/tube/questions.h"
#include "app/tube/saved_answers.h"
#include "app/tube/tube_file.h"
#include "app/tube/tube_record.h"
#include "console/channel/channel.h"
#include "console/channel/tool_io.h"
#include "console/numbers/extended.h"
#include "console/screen/display_text.h"
#include "console/screen/start_up.h"
#include "console/stop/error_messages.h"

namespace kestrin {
namespace {

void say(const std::string& text) {
  tool_message(text + "\n");
}

std::string refused(const std::string& shown, int line, std::string_view message) {
  return shown + ":" + std::to_string(line) + ": " + std::string(message) +
         " (question: " + std::string(kQuestions[line - 1].prompt) + ")";
}

// A failed write has abandoned its file already; whatever else is open is
// closed as the error stop closes it.
void give_up(const std::string& shown, ErrorNumber error) {
  try {
    close_all_channels();
  } catch (const RunError&) {
  }
  say(shown + ": " + host_name_display(tube_record.file_name) +
      " not saved: " + std::string(error_message(error)));
}

bool is_menu_key(const std::string& line) {
  return line == "S" || line == "s" || line == "E" || line == "e" || line.empty();
}

}  // namespace

bool enter_batch_file(const std::string& file) {
  const std::string shown = host_name_display(file);
  std::optional<std::string> bytes = load_tool_file(file, shown, "answers file");
  if (!bytes) return false;
  std::vector<std::string> given = answers_file_lines(*bytes);
  TypedAnswers answers = type_answers(given);
  const TypedTube& typed = answers.typed;
  const AnswerLines& lines = answers.lines;
  // The answers the file has are judged first: a refused one is the cause.
  if (answers.refused_line != 0) {
    say(refused(shown, answers.refused_line, answers.refusal));
    return false;
  }
  if (given.size() < lines.size()) {
    say(refused(shown, static_cast<int>(given.size()) + 1, "the answers end before the question"));
    return false;
  }
  for (std::size_t n = lines.size(); n < given.size(); ++n) {
    if (!is_menu_key(given[n])) {
      say(shown + ":" + std::to_string(n + 1) +
          ": only S and E may follow the fifteen answers, found \"" +
          code_page_437_display(given[n], 24) + "\"");
      return false;
    }
  }
  try {
    check_output_name(typed.record.file_name);
  } catch (const RunError& error) {
    say(refused(shown, 1, error_message(error.code)));
    return false;
  }
  // From here a run-time error of the screens' run (the curve, the save, a
  // device) ends this file alone, with the screens' message.
  try {
    tube_record = typed.record;
    compute_curve(tube_record);
    save_tube_file();
    keep_saved_answers(lines, tube_record);
  } catch (const RunError& error) {
    give_up(shown, error.code);
    return false;
  } catch (const std::bad_alloc&) {
    give_up(shown, kOutOfMemory);
    return false;
  }
  return true;
}

int run_batch(const std::vector<std::string>& files) {
  init_without_screen();
  bool all_saved = true;
  for (const std::string& file : files)
    if (!enter_batch_file(file)) all_saved = false;
  return all_saved ? 0 : 1;
}

}  // namespace kestrin
