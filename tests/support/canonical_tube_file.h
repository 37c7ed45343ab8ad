// SPDX-License-Identifier: MIT
// A tube file's values written back as the program writes them: the number
// text of each value in record form, CR LF after every line.
#pragma once

#include <string>

#include "app/tube/tube_file_reader.h"
#include "console/numbers/number_text.h"

namespace kestrin::testing {

inline std::string canonical_tube_file(const TubeFile& t) {
  auto single = [](float v) {
    return std::string(
        record_number_text(number_text(static_cast<double>(v), NumberKind::single_precision)));
  };
  auto dbl = [](double v) {
    return std::string(record_number_text(number_text(v, NumberKind::double_precision)));
  };
  std::string out;
  for (float v : {t.plate_voltage_low, t.plate_voltage_high, t.amplification_factor,
                  t.cathode_grid_capacitance, t.plate_grid_capacitance})
    out += single(v) + "\r\n";
  for (const TubeFileSegment& s : t.segments) {
    out += single(s.plate_current_start) + "," + single(s.plate_current_end);
    for (double v : {s.row.slope_low, s.row.slope_delta, s.row.intercept_low, s.row.intercept_delta,
                     s.row.adjusted_low, s.row.adjusted_low_delta, s.row.adjusted_high,
                     s.row.adjusted_high_delta})
      out.append(",").append(dbl(v));
    out += "\r\n";
  }
  for (float v : {t.max_plate_dissipation, t.max_grid_dissipation, t.max_plate_voltage})
    out += single(v) + "\r\n";
  for (const std::string* text : {&t.tube_name, &t.cooling, &t.closing_text})
    out += "\"" + *text + "\"\r\n";
  return out;
}

}  // namespace kestrin::testing
