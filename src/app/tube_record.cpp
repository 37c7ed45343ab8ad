// The tube record and the program cycle: four data-entry screens, the curve
// computation, the menu, and round again.
#include "app/tube_record.h"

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

void read_number(float& target, CallSite site = CallSite::current()) {
  Field fields[] = {&target};
  read_fields("", fields, site);
}

void read_points(float (&targets)[kPoints], CallSite site = CallSite::current()) {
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

// Screens 2 to 4 set no colour: they show in the 7 on 1 that show_credits leaves.
void screen_plate_voltages() {
  TubeRecord& r = tube_record;
  clear_screen();
  show_credits();
  show_at(5, 15, "Max DC Plate Voltage");
  locate(7, 15);
  read_number(r.max_plate_voltage);
  show_at(9, 15, "DC Plate Voltage LO for EGG Curve");
  locate(11, 15);
  read_number(r.plate_voltage_low);
  show_at(13, 15, "DC Plate Voltage HI for EGG Curve");
  locate(15, 15);
  read_number(r.plate_voltage_high);
  show_at(17, 15, "Enter Amplification Factor");
  locate(19, 15);
  read_number(r.amplification_factor);
}

void screen_capacitances() {
  TubeRecord& r = tube_record;
  clear_screen();
  show_credits();
  show_at(5, 15, "Enter Cath-Grid Capacitance in pF");
  locate(7, 15);
  read_number(r.cathode_grid_capacitance);
  show_at(9, 15, "Enter Plate-Grid Capacitance in pF");
  locate(11, 15);
  read_number(r.plate_grid_capacitance);
  show_at(13, 15, "Enter Max Plate Dissipation");
  locate(15, 15);
  read_number(r.max_plate_dissipation);
  show_at(17, 15, "Enter Max Grid Dissipation");
  locate(19, 15);
  read_number(r.max_grid_dissipation);
}

void screen_curve_points() {
  TubeRecord& r = tube_record;
  clear_screen();
  show_credits();
  show_at(3, 15, "Enter the 8 IB (Amps) Data Points Lowest to Highest");
  locate(5, 15);
  read_points(r.plate_current);
  show_at(7, 15, "Enter the 8 corresponding Grid Voltage @ EBLow");
  locate(9, 15);
  read_points(r.grid_voltage_low);
  show_at(11, 15, "Enter the 8 corresponding Grid Voltage @ EBHi");
  locate(13, 15);
  read_points(r.grid_voltage_high);
  show_at(15, 15, "Enter the 8 corresponding Grid Current @ EBLow");
  locate(17, 15);
  read_points(r.grid_current_low);
  show_at(19, 15, "Enter the 8 corresponding Grid Current @ EBHi");
  locate(21, 15);
  read_points(r.grid_current_high);
}

}  // namespace

void show_credits() {
  set_color(7, 1);
  show_at(23, 19, kCredits);
}

void run_tube_entry() {
  for (;;) {
    screen_names();
    screen_plate_voltages();
    screen_capacitances();
    screen_curve_points();
    compute_curve(tube_record);
    run_menu();
  }
}

}  // namespace kestrin
