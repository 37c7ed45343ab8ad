// SPDX-License-Identifier: MIT
// The worked example tube: what a user types, and the file it must give.
#pragma once

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "app/tube/tube_record.h"

namespace kestrin::testing {

// The answers of screens 1 to 4, one line each, in the order asked.
inline const std::vector<std::string>& example_answers() {
  static const std::vector<std::string> answers = {
      "X500",
      "AIR",
      "4000",
      "2000",
      "3000",
      "160",
      "7.5",
      "6.5",
      "500",
      "20",
      ".125,.25,.375,.5,.625,.75,.875,1",
      "0,5,10.5,16,22,28.5,35,42",
      "-4,.5,5.25,10,15,20.25,25.5,31",
      ".0625,.09375,.125,.15625,.1875,.25,.3125,.375",
      ".03125,.046875,.0625,.09375,.125,.15625,.1875,.25",
  };
  return answers;
}

// The record as the four screens leave it, before the curve computation.
// Every answer is exact in single precision, so any correct conversion of
// the typed text gives these bits.
inline TubeRecord example_record() {
  const std::vector<std::string>& a = example_answers();
  auto number = [](const std::string& text) { return std::strtof(text.c_str(), nullptr); };
  auto points = [&](const std::string& line, float(&target)[kPoints]) {
    std::istringstream items(line);
    std::string item;
    for (float& value : target) {
      std::getline(items, item, ',');
      value = number(item);
    }
  };
  TubeRecord r{};
  r.tube_name = a[0];
  r.file_name = a[0] + ".TUB";
  r.cooling = a[1];
  r.max_plate_voltage = number(a[2]);
  r.plate_voltage_low = number(a[3]);
  r.plate_voltage_high = number(a[4]);
  r.amplification_factor = number(a[5]);
  r.cathode_grid_capacitance = number(a[6]);
  r.plate_grid_capacitance = number(a[7]);
  r.max_plate_dissipation = number(a[8]);
  r.max_grid_dissipation = number(a[9]);
  points(a[10], r.plate_current);
  points(a[11], r.grid_voltage_low);
  points(a[12], r.grid_voltage_high);
  points(a[13], r.grid_current_low);
  points(a[14], r.grid_current_high);
  return r;
}

// X500.TUB byte for byte.
inline std::string example_file() {
  const char* lines[] = {
      "2000",
      "3000",
      "160",
      "7.5",
      "6.5",
      ".125,.25,40,-4,-5,-3.5,.0625,.0306,.0314,.0154",
      ".25,.375,44,-6,-6,-3,.0931,.0299,.0468,.015",
      ".375,.5,44,-6,-6,-3,.123,.0292,.0618,.0302",
      ".5,.625,48,-8,-8,-2,.1522,.0283,.092,.0297",
      ".625,.75,52,-10,-10.5,-.75,.1806,.0586,.1218,.0293",
      ".75,.875,52,-10,-10.5,-.75,.2393,.0578,.1511,.0288",
      ".875,1,56,-12,-14,1,.2971,.0568,.18,.0596",
      "500",
      "20",
      "4000",
      "\"X500\"",
      "\"AIR\"",
      "\"\"",
  };
  std::string file;
  for (const char* line : lines) file += std::string(line) + "\r\n";
  return file;
}

// The answers joined with a line end.
inline std::string example_script(const std::string& line_end) {
  std::string script;
  for (const std::string& a : example_answers()) script += a + line_end;
  return script;
}

}  // namespace kestrin::testing
