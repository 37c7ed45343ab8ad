// The tube record and the program cycle: four data-entry screens, the curve
// computation, the menu, and round again.
#include "app/tube_record.h"

#include <initializer_list>
#include <string_view>

#include "app/curve.h"
#include "app/menu.h"
#include "console/line_input.h"
#include "console/text_screen.h"

namespace kestrin {

TubeRecord tube_record{};

namespace {

constexpr std::string_view kCredits = "Kestrin: vacuum tube data entry for Velmor";
constexpr std::string_view kTitle = "Kestrin";
constexpr std::string_view kBanner = "Velmor Version 2.0  (c) 2026";
static_assert(kCredits.size() == 42 && kBanner.size() == 28);

// Every read is one line at the cursor the caller placed; the call site is
// passed on so that an error report names the screen's own line.
void read_text(std::string& target, CallSite site = CallSite::current()) {
  Field fields[] = {&target};
  read_fields("", fields, site);
}

void read_value(float& target, CallSite site = CallSite::current()) {
  Field fields[] = {&target};
  read_fields("", fields, site);
}

void read_value(float (&targets)[kPoints], CallSite site = CallSite::current()) {
  Field fields[kPoints];
  for (int j = 0; j < kPoints; ++j) fields[j] = &targets[j];
  read_fields("", fields, site);
}

void show_at(int row, int column, std::string_view text, CallSite site = CallSite::current()) {
  locate(row, column, site);
  print_line(text, site);
}

void screen_names() {
  TubeRecord& r = tube_record;
  set_color(1, 1);
  clear_screen();
  show_credits();
  set_color(15, 1);
  show_at(2, 29, kTitle);
  show_at(3, 39, "for");
  show_at(4, 26, kBanner);
  set_color(14, 1);
  show_at(9, 25, "ENTER FOLLOWING TUBE PARAMETERS");
  set_color(15, 1);
  show_at(11, 15, "Enter Abbreviated Tube Name for DOS ASCII Data File");
  locate(14, 15);
  read_text(r.tube_name);
  join_text(r.file_name, r.tube_name, ".TUB");
  show_at(16, 15, "Enter Type of Cooling");
  locate(18, 15);
  read_text(r.cooling);
}

// Screens 2 to 4 ask one question every four rows, each read two rows below
// its prompt. They set no colour: they show in the 7 on 1 that show_credits
// leaves.
template <typename Target>
struct Question {
  std::string_view prompt;
  Target& field;
};

template <typename Target>
void screen_questions(int first_row, std::initializer_list<Question<Target>> questions) {
  clear_screen();
  show_credits();
  int row = first_row;
  for (const Question<Target>& q : questions) {
    show_at(row, 15, q.prompt);
    locate(row + 2, 15);
    read_value(q.field);
    row += 4;
  }
}

}  // namespace

void show_credits() {
  set_color(7, 1);
  show_at(23, 19, kCredits);
}

void run_tube_entry() {
  for (;;) {
    TubeRecord& r = tube_record;
    screen_names();
    screen_questions<float>(5, {{"Max DC Plate Voltage", r.max_plate_voltage},
                                {"DC Plate Voltage LO for EGG Curve", r.plate_voltage_low},
                                {"DC Plate Voltage HI for EGG Curve", r.plate_voltage_high},
                                {"Enter Amplification Factor", r.amplification_factor}});
    screen_questions<float>(5, {{"Enter Cath-Grid Capacitance in pF", r.cathode_grid_capacitance},
                                {"Enter Plate-Grid Capacitance in pF", r.plate_grid_capacitance},
                                {"Enter Max Plate Dissipation", r.max_plate_dissipation},
                                {"Enter Max Grid Dissipation", r.max_grid_dissipation}});
    screen_questions<float[kPoints]>(
        3, {{"Enter the 8 IB (Amps) Data Points Lowest to Highest", r.plate_current},
            {"Enter the 8 corresponding Grid Voltage @ EBLow", r.grid_voltage_low},
            {"Enter the 8 corresponding Grid Voltage @ EBHi", r.grid_voltage_high},
            {"Enter the 8 corresponding Grid Current @ EBLow", r.grid_current_low},
            {"Enter the 8 corresponding Grid Current @ EBHi", r.grid_current_high}});
    compute_curve(tube_record);
    run_menu();
  }
}

}  // namespace kestrin
