// SPDX-License-Identifier: MIT
// Whether a typed line fits its fields, as line input decides it before
// storing anything: one item a field, commas between, the end of the line
// after the last.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "console/errors/run_error.h"
#include "console/numbers/number_input.h"

namespace kestrin {

using FieldValue = std::variant<std::string, float>;

struct LineFit {
  bool fits = false;
  std::vector<FieldValue> values;  // all of them when the line fits
  // The field (from 0) the line stopped fitting at: the item that failed,
  // the one a line ending too soon leaves empty, or fields.size() for a line
  // that goes on after the last.
  std::size_t failed_field = 0;
  // The error shown before "Redo from start" (Overflow, Type mismatch, ...);
  // nothing when the items just do not fit.
  std::optional<ErrorNumber> error;
};

// The fit of `line` to fields of the given types, the numbers read in
// backend E. A line longer than the editor holds never fits.
template <class E>
LineFit fit_line_in(std::string_view line, std::span<const FieldType> fields);

// The same in the program's backend.
LineFit fit_line(std::string_view line, std::span<const FieldType> fields);

}  // namespace kestrin
