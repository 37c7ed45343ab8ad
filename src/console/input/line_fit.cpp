// SPDX-License-Identifier: MIT
#include "console/input/line_fit.h"

#include <new>

#include "console/input/line_editor.h"
#include "console/input/text_item.h"

namespace kestrin {

// Walks the line once, field by field: an item reader starts at `position` and hands back the next
// start and the separator it stopped at, which decides whether the walk goes on. Values gather in
// the result, so a caller can hold off storing until `fits` is true. After a failure they may
// cover just the first fields.
template <class E>
LineFit fit_line_in(std::string_view line, std::span<const FieldType> fields) {
  LineFit fit;
  if (line.size() > kMaxLineLength) return fit;
  std::size_t position = 0;
  for (std::size_t k = 0; k < fields.size(); ++k) {
    fit.failed_field = k;
    int separator;
    // Errors of an item come back here: nothing is stored from a line that fails.
    try {
      if (fields[k] == FieldType::text) {
        TextItem item = take_text_item(line, position);
        fit.values.emplace_back(std::move(item.text));
        position = item.next;
        separator = item.separator;
      } else {
        NumberItem item = take_number_item_in<E>(line, position, fields[k], CallSite::current());
        fit.values.emplace_back(item.value);
        position = item.next;
        separator = item.separator;
      }
    } catch (const RunError& failure) {
      fit.error = failure.code;
      return fit;
    } catch (const std::bad_alloc&) {
      fit.error = kOutOfStringSpace;
      return fit;
    }
    // A comma must follow each item but the last, which must reach the end of the line. With two
    // text fields, `A` gives failed_field 1 and `A,B,C` gives 2; a malformed separator leaves it
    // at k.
    if (separator != (k + 1 < fields.size() ? ',' : kEndOfLine)) {
      if (separator == ',') fit.failed_field = fields.size();
      if (separator == kEndOfLine) fit.failed_field = k + 1;
      return fit;
    }
  }
  fit.fits = true;
  fit.failed_field = fields.size();
  return fit;
}

template LineFit fit_line_in<SoftExtended>(std::string_view, std::span<const FieldType>);
#if KESTRIN_EXTENDED_IS_X87
template LineFit fit_line_in<X87Extended>(std::string_view, std::span<const FieldType>);
#endif

LineFit fit_line(std::string_view line, std::span<const FieldType> fields) {
  return fit_line_in<Extended>(line, fields);
}

}  // namespace kestrin
