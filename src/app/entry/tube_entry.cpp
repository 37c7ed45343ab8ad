// SPDX-License-Identifier: MIT
// The program cycle: four data-entry screens, the curve computation, the menu, and round again.
#include "app/entry/tube_entry.h"

#include <string>
#include <string_view>
#include <vector>

#include "app/entry/kept_answers.h"
#include "app/entry/menu.h"
#include "app/tube/curve.h"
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
void read_text(std::string& target, CallSite site = CallSite::current()) {
  Field fields[] = {&target};
  keep_answer(read_fields("", fields, site));
}

void read_value(float& target, CallSite site = CallSite::current()) {
  Field fields[] = {&target};
  keep_answer(read_fields("", fields, site));
}

void read_value(float (&targets)[kPoints], CallSite site = CallSite::current()) {
  Field fields[kPoints];
  for (int j = 0; j < kPoints; ++j) fields[j] = &targets[j];
  keep_answer(read_fields("", fields, site));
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
  show_at(11, 15, kQuestionPrompts[0]);
  locate(14, 15);
  read_text(r.tube_name);
  join_text(r.file_name, r.tube_name, ".TUB");
  show_at(16, 15, kQuestionPrompts[1]);
  locate(18, 15);
  read_text(r.cooling);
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

template <typename Target>
void ask(std::string_view prompt, Target& field, CallSite site = CallSite::current()) {
  show_at(question_row, 15, prompt, site);
  locate(question_row + 2, 15, site);
  read_value(field, site);
  question_row += 4;
}

}  // namespace

void preset_answers(const AnswerLines& lines, const std::string& answers_file, int given) {
  if (!answers_file.empty()) offer_kept_answers(answers_file, lines, given);
  preset_lines(std::vector<std::string>(lines.begin(), lines.end()));
}

void show_credits() {
  set_color(kWhite, kBlue);
  show_at(23, 19, kCredits);
}

void run_tube_entry() {
  for (;;) {
    TubeRecord& r = tube_record;
    screen_names();
    begin_questions(5);
    ask(kQuestionPrompts[2], r.max_plate_voltage);
    ask(kQuestionPrompts[3], r.plate_voltage_low);
    ask(kQuestionPrompts[4], r.plate_voltage_high);
    ask(kQuestionPrompts[5], r.amplification_factor);
    begin_questions(5);
    ask(kQuestionPrompts[6], r.cathode_grid_capacitance);
    ask(kQuestionPrompts[7], r.plate_grid_capacitance);
    ask(kQuestionPrompts[8], r.max_plate_dissipation);
    ask(kQuestionPrompts[9], r.max_grid_dissipation);
    begin_questions(3);
    ask(kQuestionPrompts[10], r.plate_current);
    ask(kQuestionPrompts[11], r.grid_voltage_low);
    ask(kQuestionPrompts[12], r.grid_voltage_high);
    ask(kQuestionPrompts[13], r.grid_current_low);
    ask(kQuestionPrompts[14], r.grid_current_high);
    compute_curve(tube_record);
    run_menu();
  }
}

}  // namespace kestrin
