// SPDX-License-Identifier: MIT
#include "app/entry/kept_answers.h"

#include <algorithm>

#include "app/tube/questions.h"
#include "app/tube/tube_file.h"
#include "app/tube/tube_record.h"
#include "console/channel/kept_file.h"
#include "console/screen/text_screen.h"
#include "console/stop/error_stop.h"

namespace kestrin {
namespace {

constexpr std::size_t kStemLength = 32;

AnswerLines answers;
int answered = kQuestionCount;  // the first answer begins a tube
int kept_lines = 0;             // the lines the file holds: the typed ones, or more

// The file of --edit, until the first answer shows whether it may be taken up.
std::string offered_file;
AnswerLines offered_lines;
int offered_given = 0;

// A script on standard input holds the answers already.
bool typed_on_terminal() {
  return !text_screen.input_redirected || text_screen.line_mode;
}

// The first answer of a tube: a new file, or the one taken up.
void begin_tube() {
  answered = 0;
  kept_lines = 0;
  kept_file_forget();
  if (!offered_file.empty() && kept_file_take_up(offered_file)) {
    answers = offered_lines;
    kept_lines = offered_given;
  }
  offered_file.clear();
}

bool is_ascii_alphanumeric(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

void set_note() {
  const std::string path = kept_file_shown();
  set_stop_note("kestrin: the answers typed are kept in " + path + "; kestrin --edit " + path +
                " takes them up again");
}

}  // namespace

std::string kept_answers_stem(std::string_view tube_name) {
  std::string stem;
  for (char c : tube_name)
    if ((is_ascii_alphanumeric(c) || c == '-' || c == '_') && stem.size() < kStemLength) stem += c;
  return stem.empty() ? "tube" : stem;
}

void offer_kept_answers(const std::string& file, const AnswerLines& lines, int given) {
  offered_file = file;
  offered_lines = lines;
  offered_given = given;
}

void keep_answer(std::string line) {
  if (!typed_on_terminal()) return;
  if (answered == kQuestionCount) begin_tube();
  answers[static_cast<std::size_t>(answered++)] = std::move(line);
  kept_lines = std::max(kept_lines, answered);
  std::string bytes;
  for (int q = 0; q < kept_lines; ++q) bytes += answers[static_cast<std::size_t>(q)] + "\n";
  if (kept_file_write(kept_answers_stem(tube_record.tube_name), ".txt", kKeptAnswersFiles, bytes))
    set_note();
}

void save_tube() {
  save_tube_file();
  kept_file_remove();
  set_stop_note("");
}

}  // namespace kestrin
