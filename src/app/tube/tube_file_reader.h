// SPDX-License-Identifier: MIT
// Reads a tube data file back: 18 CR LF lines, each with the fields the
// program writes there. A file that is not well-formed is refused where the
// fault is found; what is well-formed but not as the program writes it (a
// hand edit) is accepted with a warning.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "app/tube/tube_file_layout.h"
#include "app/tube/tube_record.h"

namespace kestrin {

// A remark about one place in the file; fields count from 1.
struct FilePlace {
  int line;
  int field;
};

// What a warning about a curve point is about, for placing its mark.
enum class PointValue { none, plate_current, grid_voltage, grid_current };

// Warnings named by a point say "point N" instead of the place.
constexpr int kEveryPoint = kPoints + 1;  // "points 1-8": a whole line of values

struct FileWarning {
  FilePlace place;   // where the value is, or comes from, in the file
  std::string text;  // ASCII only: tube texts are never quoted in it
  int point = 0;     // 1-8, kEveryPoint, or 0: named by its place
  PointValue value = PointValue::none;
  int plate = -1;  // 0: at the low plate voltage, 1: at the high, -1: either
};

// Thrown by read_tube_file: "line N, field M: expected ..., found ...".
// `found` holds the file's bytes as they are; showing them is the caller's.
struct MalformedTubeFile {
  FilePlace place;
  std::string expected;
  std::string found;
  bool found_is_bytes;  // false: `found` is a description ("the end of the file")
};

struct TubeFileReading {
  TubeFile tube;
  std::vector<FileWarning> warnings;
  // Each line's fields as they stand in the bytes read (a text line's one
  // field: the text between its quotes); views into those bytes.
  std::vector<std::string_view> field_texts[kTubeFileLines];
};

// The lines of the bytes, without their CR LF, up to the first that does
// not end so.
std::vector<std::string_view> tube_file_lines(std::string_view bytes);

// Raises MalformedTubeFile for anything but 18 well-formed lines.
TubeFileReading read_tube_file(std::string_view bytes);

}  // namespace kestrin
