// SPDX-License-Identifier: MIT
// The program cycle: four data-entry screens, the curve computation, the menu, and round again.
#include "app/entry/tube_entry.h"

#include <algorithm>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/entry/kept_answers.h"
#include "app/entry/menu.h"
#include "app/tube/curve.h"
#include "app/tube/questions.h"
#include "app/tube/tube_record.h"
#include "console/input/line_input.h"
#include "console/screen/colours.h"
#include "console/screen/display.h"
#include "console/screen/print.h"
#include "console/screen/text_functions.h"

namespace kestrin {
namespace {

constexpr std::string_view kCredits = "Kestrin: vacuum tube data entry for Velmor";
constexpr std::string_view kTitle = "Kestrin";
constexpr std::string_view kBanner = "Velmor Version 2.0  (c) 2026";
static_assert(kCredits.size() == 42 && kBanner.size() == 28);

// Every read is one line at the cursor the caller placed; the call site is
// passed on so that an error report names the screen's own line.
void read_answer(const Question& question, CallSite site = CallSite::current()) {
  TubeRecord& r = tube_record;
  Field fields[kPoints];
  if (question.text != nullptr)
    fields[0] = &(r.*question.text);
  else if (question.single != nullptr)
    fields[0] = &(r.*question.single);
  else
    for (int j = 0; j < kPoints; ++j) fields[j] = &(r.*question.points)[j];
  const std::span<const Field> asked(fields, static_cast<std::size_t>(question.count()));
  keep_answer(read_fields("", asked, site));
}

void show_at(int row, int column, std::string_view text, CallSite site = CallSite::current()) {
  locate(row, column, site);
  print_line(text, site);
}

void screen_names() {
  TubeRecord& r = tube_record;
  set_color(kBlue, kBlue);
  clear_screen();
  show_credits();
  set_color(kBrightWhite, kBlue);
  show_at(2, 29, kTitle);
  show_at(3, 39, "for");
  show_at(4, 26, kBanner);
  set_color(kYellow, kBlue);
  show_at(9, 25, "ENTER FOLLOWING TUBE PARAMETERS");
  set_color(kBrightWhite, kBlue);
  show_at(11, 15, kQuestions[0].prompt);
  locate(14, 15);
  read_answer(kQuestions[0]);
  join_text(r.file_name, r.tube_name, kTubeFileExtension);
  show_at(16, 15, kQuestions[1].prompt);
  locate(18, 15);
  read_answer(kQuestions[1]);
}

// Screens 2 to 4 ask one question every four rows, each read two rows below
// its prompt. They set no colour: they show in the white on blue that show_credits
// leaves. Every question is its own call, so an error report names the
// question that was awaited.
int question_row = 0;

void begin_questions(int first_row) {
  clear_screen();
  show_credits();
  question_row = first_row;
}

void ask(const Question& question, CallSite site = CallSite::current()) {
  show_at(question_row, 15, question.prompt, site);
  locate(question_row + 2, 15, site);
  read_answer(question, site);
  question_row += 4;
}

}  // namespace

void preset_answers(const AnswerLines& lines, const std::string& answers_file, int given,
                    int accepted) {
  if (!answers_file.empty()) offer_kept_answers(answers_file, lines, given);
  // An answers file may hold fewer answers than its questions; a NAME.TUB
  // gives them all.
  const int available = answers_file.empty() ? kQuestionCount : given;
  preset_lines(std::vector<std::string>(lines.begin(), lines.end()),
               static_cast<std::size_t>(std::min(accepted, available)));
}

void show_credits() {
  set_color(kWhite, kBlue);
  show_at(23, 19, kCredits);
}

void run_tube_entry() {
  for (;;) {
    screen_names();
    begin_questions(5);
    ask(kQuestions[2]);
    ask(kQuestions[3]);
    ask(kQuestions[4]);
    ask(kQuestions[5]);
    begin_questions(5);
    ask(kQuestions[6]);
    ask(kQuestions[7]);
    ask(kQuestions[8]);
    ask(kQuestions[9]);
    begin_questions(3);
    ask(kQuestions[10]);
    ask(kQuestions[11]);
    ask(kQuestions[12]);
    ask(kQuestions[13]);
    ask(kQuestions[14]);
    compute_curve(tube_record);
    run_menu();
  }
}

}  // namespace kestrin
