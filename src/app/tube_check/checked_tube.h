// SPDX-License-Identifier: MIT
// One tube data file as the looking tools take it: read, checked, its
// warnings in the order they are listed, and named as the messages name it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/tube/tube_file_reader.h"

namespace kestrin {

struct CheckedTube {
  TubeFile tube;
  std::vector<FileWarning> warnings;  // the reader's and the checks', in order
};

// The file as messages show it; "-" is standard input.
std::string shown_name_of(const std::string& file);

// Reads and checks one file ("-": standard input); a file that cannot be
// read or is malformed is reported on standard error, and gives nothing.
std::optional<CheckedTube> load_checked_tube(const std::string& file,
                                             const std::string& shown_name);

// "NAME: point 6: warning: ...", a line each.
std::string warning_lines(const std::string& shown_name, const std::vector<FileWarning>& warnings);

}  // namespace kestrin
