// SPDX-License-Identifier: MIT
// A tube as the plots take it: the file's values, what --check says of
// them, and the file's name for a picture of two.
#pragma once

#include <string>
#include <vector>

#include "app/tube/tube_file_reader.h"

namespace kestrin {

struct PlottedTube {
  TubeFile tube;
  std::vector<FileWarning> warnings;  // as --check lists them
  std::string name;                   // the file's name as messages show it (UTF-8)
};

}  // namespace kestrin
