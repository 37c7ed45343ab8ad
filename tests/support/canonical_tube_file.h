// SPDX-License-Identifier: MIT
// A tube file's values written back as the program writes them, in the
// layout table's lines: the number text of each value in record form, CR LF
// after every line.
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
  for (const TubeFileLine& line : kTubeFileLayout) {
    switch (line.kind) {
      case TubeLineKind::single:
        out += single(t.*line.read_single);
        break;
      case TubeLineKind::segment: {
        const TubeFileSegment& s = t.segments[line.segment];
        out += single(s.plate_current_start) + "," + single(s.plate_current_end);
        for (double CurveRow::*field : kRowFields) out.append(",").append(dbl(s.row.*field));
        break;
      }
      case TubeLineKind::text:
        out.append("\"").append(t.*line.read_text).append("\"");
        break;
    }
    out += "\r\n";
  }
  return out;
}

}  // namespace kestrin::testing
