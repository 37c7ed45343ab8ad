// SPDX-License-Identifier: MIT
// Answers recovered from a tube data file: typed values that give the file
// back byte for byte, found by running the curve computation backwards.
#pragma once

#include <string_view>
#include <vector>

#include "app/tube/answer_lines.h"

namespace kestrin {

struct Recovery {
  AnswerLines answers;          // valid when no line is named below
  std::vector<int> lost_lines;  // file lines (1-18) no typed values give, in order
  // The search of the whole file spent its budget: the lines named are those
  // it could not meet in it, not shown to be lost.
  bool gave_up = false;
};

// The answers for the file's bytes, proven by recomputing all 18 lines in
// backend E; or the lines that cannot be had (without `name_lines`, only
// that the search failed: the first segment line stands for all). Raises
// MalformedTubeFile (of the tube file reader) for anything but 18
// well-formed lines.
template <class E>
Recovery recover_answers(std::string_view file_bytes, bool name_lines = true);

}  // namespace kestrin
