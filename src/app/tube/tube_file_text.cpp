// SPDX-License-Identifier: MIT
// The layout is the save's (tube_file.cpp): lines 1-5, the seven segments,
// lines 13-15, the three texts. A test holds the two against each other.
#include "app/tube/tube_file_text.h"

#include "console/numbers/extended.h"
#include "console/numbers/number_text.h"

namespace kestrin {
namespace {

template <class E>
std::string number(double value, NumberKind kind) {
  const NumberText text = number_text_in<E>(value, kind);
  return std::string(record_number_text(text));
}

template <class E>
std::string single(float value) {
  return number<E>(static_cast<double>(value), NumberKind::single_precision);
}

}  // namespace

template <class E>
std::string tube_file_text(const TubeRecord& r) {
  std::string out;
  for (float v : {r.plate_voltage_low, r.plate_voltage_high, r.amplification_factor,
                  r.cathode_grid_capacitance, r.plate_grid_capacitance})
    out += single<E>(v) + "\r\n";
  for (int i = 0; i < kSegments; ++i) {
    const CurveRow& row = r.curve_table[i];
    out += single<E>(r.plate_current[i]) + "," + single<E>(r.plate_current[i + 1]);
    for (double v :
         {row.slope_low, row.slope_delta, row.intercept_low, row.intercept_delta, row.adjusted_low,
          row.adjusted_low_delta, row.adjusted_high, row.adjusted_high_delta})
      out.append(1, ',').append(number<E>(v, NumberKind::double_precision));
    out += "\r\n";
  }
  for (float v : {r.max_plate_dissipation, r.max_grid_dissipation, r.max_plate_voltage})
    out += single<E>(v) + "\r\n";
  for (const std::string* text : {&r.tube_name, &r.cooling})
    out.append(1, '"').append(*text).append("\"\r\n");
  out.append("\"\"\r\n");
  return out;
}

template std::string tube_file_text<SoftExtended>(const TubeRecord&);
#if KESTRIN_EXTENDED_IS_X87
template std::string tube_file_text<X87Extended>(const TubeRecord&);
#endif

}  // namespace kestrin
