// SPDX-License-Identifier: MIT
// Why the reader refused a tube data file, in the words every tool shows.
#pragma once

#include <string>

#include "app/tube/tube_file_reader.h"

namespace kestrin {

// "line N, field M: expected ..., found ..."; the bytes found shown in code
// page 437, quoted and cut, or "nothing".
std::string refusal_text(const MalformedTubeFile& refusal);

}  // namespace kestrin
