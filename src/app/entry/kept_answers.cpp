// SPDX-License-Identifier: MIT
#include "app/entry/kept_answers.h"

#include <algorithm>
#include <vector>

#include "app/entry/shell_word.h"
#include "app/tube/questions.h"
#include "app/tube/saved_answers.h"
#include "app/tube/tube_file.h"
#include "app/tube/tube_record.h"
#include "console/channel/kept_file.h"
#include "console/input/line_editor.h"
#include "console/screen/text_screen.h"
#include "console/stop/stop_note.h"

namespace kestrin {
namespace {

constexpr std::size_t kStemLength = 32;
constexpr std::string_view kSuffix = ".txt";
// Room on the disk for the longest answers file, taken when it is made.
constexpr std::size_t kRoom = kQuestionCount * (kMaxLineLength + 1);

AnswerLines answers;
int answered = kQuestionCount;  // the first answer begins a tube
int kept_lines = 0;             // the lines the file holds: the typed ones, or more

// What the run leaves behind: a line for each earlier tube of the run not
// saved, and the one for this tube.
std::vector<std::string> earlier_notes;
std::string tube_note;

// The file of --edit, until the first answer shows whether it may be taken up.
std::string offered_file;
AnswerLines offered_lines;
int offered_given = 0;

// A script on standard input holds the answers already.
bool typed_on_terminal() {
  return !text_screen.input_redirected || text_screen.line_mode;
}

void set_notes() {
  std::string lines;
  for (const std::string& line : earlier_notes) lines += line + "\n";
  lines += tube_note;
  if (!lines.empty() && lines.back() == '\n') lines.pop_back();
  set_stop_note(lines);
}

// The first answer of a tube: a new file, or the one taken up. The file of
// a tube before it not saved stays, and is named at the end.
void begin_tube() {
  answered = 0;
  kept_lines = 0;
  if (!tube_note.empty()) earlier_notes.push_back(tube_note);
  tube_note.clear();
  kept_file_forget();
  if (!offered_file.empty() && typed_on_terminal() && kept_file_take_up(offered_file, kSuffix)) {
    answers = offered_lines;
    kept_lines = offered_given;
  }
  offered_file.clear();
}

bool is_ascii_alphanumeric(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// The line for this tube: where its answers are, and which of them are.
void note_tube(int lines_held) {
  const std::string path = kept_file_shown();
  if (path.empty()) {
    tube_note.clear();
  } else if (lines_held == 0) {
    tube_note = "kestrin: none of the " + std::to_string(kept_lines) +
                " answers typed could be written to " + path;
  } else {
    std::string which = lines_held == kept_lines
                            ? "the answers typed are"
                            : "the first " + std::to_string(lines_held) + " of the " +
                                  std::to_string(kept_lines) + " answers typed are";
    std::string missing = lines_held == kept_lines ? "" : " (the others could not be written)";
    tube_note = "kestrin: " + which + " kept in " + path + missing + "; kestrin --edit " +
                shell_word(path) + " takes them up again";
  }
  set_notes();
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
  if (answered == kQuestionCount) begin_tube();
  answers[static_cast<std::size_t>(answered++)] = std::move(line);
  if (!typed_on_terminal()) return;
  kept_lines = std::max(kept_lines, answered);
  std::string bytes;
  for (int q = 0; q < kept_lines; ++q) bytes += answers[static_cast<std::size_t>(q)] + "\n";
  std::size_t held = kept_file_write(kept_answers_stem(tube_record.tube_name), kSuffix,
                                     kKeptAnswersFiles, kRoom, bytes);
  note_tube(
      static_cast<int>(std::count(bytes.begin(), bytes.begin() + static_cast<long>(held), '\n')));
}

void save_tube() {
  save_tube_file();
  if (answered == kQuestionCount) keep_saved_answers(answers, tube_record);
  kept_file_remove();
  tube_note.clear();
  set_notes();
}

}  // namespace kestrin
