// SPDX-License-Identifier: MIT
// Values that are well-formed but implausible as entered: what a typing slip
// on the data-entry screens leaves behind. Warnings only; nothing is refused.
#pragma once

#include <vector>

#include "app/tube/tube_file_reader.h"

namespace kestrin {

// The grid-voltage slope of segment i at the high plate voltage, and the
// intercept there: the file gives them as a change from the low one.
double slope_high(const TubeFileSegment& segment);
double intercept_high(const TubeFileSegment& segment);

// In file order (line, then field).
std::vector<FileWarning> check_tube(const TubeFile& tube);

// A value as the program writes a double, for messages and labels.
std::string value_text(double value);

}  // namespace kestrin
