// SPDX-License-Identifier: MIT
#include "app/answers/kept_answers.h"

#include <array>

#include "app/tube/tube_file.h"
#include "app/tube/tube_record.h"
#include "console/channel/kept_file.h"
#include "console/screen/text_screen.h"
#include "console/stop/error_stop.h"

namespace kestrin {
namespace {

// Writes the answers typed so far to a kept file after each one, unless input is redirected,
// holding them and their count between calls, until a save of the tube removes that file.
constexpr std::size_t kStemLength = 32;

std::array<std::string, kQuestionCount> answers;
int answered = kQuestionCount;  // the first answer begins a tube

bool is_ascii_alphanumeric(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

}  // namespace

std::string kept_answers_stem(std::string_view tube_name) {
  std::string stem;
  for (char c : tube_name)
    if ((is_ascii_alphanumeric(c) || c == '-' || c == '_') && stem.size() < kStemLength) stem += c;
  // A name such as "***" has no character that passes, so the stem becomes "tube".
  return stem.empty() ? "tube" : stem;
}

void keep_answer(std::string line) {
  // A script on standard input holds the answers already.
  if (text_screen.input_redirected) return;
  // Resetting here keeps the index below kQuestionCount when answers go on past a full set.
  if (answered == kQuestionCount) {
    answered = 0;
    kept_file_forget();
  }
  answers[static_cast<std::size_t>(answered++)] = std::move(line);
  std::string bytes;
  for (int q = 0; q < answered; ++q) bytes += answers[static_cast<std::size_t>(q)] + "\n";
  if (kept_file_write(kept_answers_stem(tube_record.tube_name), ".txt", kKeptAnswersFiles, bytes))
    set_stop_note("kestrin: the answers typed are kept in " + kept_file_path() +
                  "; kestrin --edit " + kept_file_path() + " takes them up again");
}

void save_tube() {
  save_tube_file();
  // Reached only if save_tube_file did not throw; otherwise the kept answers and the stop note
  // stay.
  kept_file_remove();
  set_stop_note("");
}

}  // namespace kestrin
