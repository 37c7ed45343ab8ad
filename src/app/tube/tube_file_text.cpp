// SPDX-License-Identifier: MIT
// The lines of the layout table, one after the other; the save writes the
// same with a call of its own for each (tube_file.cpp), which a test holds
// to this text.
#include "app/tube/tube_file_text.h"

#include "app/tube/tube_file_layout.h"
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
  for (const TubeFileLine& line : kTubeFileLayout) {
    switch (line.kind) {
      case TubeLineKind::single:
        out += single<E>(r.*line.single);
        break;
      case TubeLineKind::segment: {
        const int i = line.segment;
        out += single<E>(r.plate_current[i]) + "," + single<E>(r.plate_current[i + 1]);
        for (double CurveRow::*field : kRowFields)
          out.append(1, ',').append(
              number<E>(r.curve_table[i].*field, NumberKind::double_precision));
        break;
      }
      case TubeLineKind::text:
        out.append(1, '"').append(line.text != nullptr ? r.*line.text : "").append(1, '"');
        break;
    }
    out += "\r\n";
  }
  return out;
}

template std::string tube_file_text<SoftExtended>(const TubeRecord&);
#if KESTRIN_EXTENDED_IS_X87
template std::string tube_file_text<X87Extended>(const TubeRecord&);
#endif

}  // namespace kestrin
