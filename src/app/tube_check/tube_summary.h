// SPDX-License-Identifier: MIT
// What a tube data file holds, for a person at a terminal: the tube's
// figures with their units and the seven segments as an aligned table.
#pragma once

#include <string>

#include "app/tube/tube_file_reader.h"

namespace kestrin {

// UTF-8 text with LF line ends; the tube's texts as the screens show them.
std::string tube_summary(const TubeFile& tube);

}  // namespace kestrin
