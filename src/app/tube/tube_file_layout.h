// SPDX-License-Identifier: MIT
// The layout of NAME.TUB, shared by the save, the same text made in the
// process, the reader and the answers search: 18 CR LF lines in the order
// the companion program reads its values (not the order asked). Lines 1-5
// and 13-15 hold one single each, lines 6-12 one curve segment each (its two
// plate currents, then the eight table values), lines 16-18 a quoted text.
#pragma once

#include <string>

#include "app/tube/questions.h"
#include "app/tube/tube_record.h"

namespace kestrin {

constexpr int kTubeFileLines = 18;
constexpr int kFirstSegmentLine = 6;
constexpr int kSegmentFields = 10;  // the two plate currents and the eight of the row

struct TubeFileSegment {
  float plate_current_start;
  float plate_current_end;
  CurveRow row;
};

// The values of the 18 lines as read back, in file order.
struct TubeFile {
  float plate_voltage_low;
  float plate_voltage_high;
  float amplification_factor;
  float cathode_grid_capacitance;
  float plate_grid_capacitance;
  TubeFileSegment segments[kSegments];
  float max_plate_dissipation;
  float max_grid_dissipation;
  float max_plate_voltage;
  std::string tube_name;  // bytes as in the file (code page 437)
  std::string cooling;
  std::string closing_text;  // line 18, empty as the program writes it
};

enum class TubeLineKind { single, segment, text };

// One line: a single (from the record, into the file read), a segment, or
// a text (the record's, or, for the closing line, none: always empty).
struct TubeFileLine {
  TubeLineKind kind;
  float TubeRecord::*single = nullptr;
  float TubeFile::*read_single = nullptr;
  std::string TubeRecord::*text = nullptr;
  std::string TubeFile::*read_text = nullptr;
  int segment = -1;
};

constexpr TubeFileLine holds_single(float TubeRecord::*value, float TubeFile::*read) {
  return {.kind = TubeLineKind::single, .single = value, .read_single = read};
}
constexpr TubeFileLine holds_segment(int segment) {
  return {.kind = TubeLineKind::segment, .segment = segment};
}
constexpr TubeFileLine holds_text(std::string TubeRecord::*value, std::string TubeFile::*read) {
  return {.kind = TubeLineKind::text, .text = value, .read_text = read};
}

constexpr TubeFileLine kTubeFileLayout[kTubeFileLines] = {
    holds_single(&TubeRecord::plate_voltage_low, &TubeFile::plate_voltage_low),
    holds_single(&TubeRecord::plate_voltage_high, &TubeFile::plate_voltage_high),
    holds_single(&TubeRecord::amplification_factor, &TubeFile::amplification_factor),
    holds_single(&TubeRecord::cathode_grid_capacitance, &TubeFile::cathode_grid_capacitance),
    holds_single(&TubeRecord::plate_grid_capacitance, &TubeFile::plate_grid_capacitance),
    holds_segment(0),
    holds_segment(1),
    holds_segment(2),
    holds_segment(3),
    holds_segment(4),
    holds_segment(5),
    holds_segment(6),
    holds_single(&TubeRecord::max_plate_dissipation, &TubeFile::max_plate_dissipation),
    holds_single(&TubeRecord::max_grid_dissipation, &TubeFile::max_grid_dissipation),
    holds_single(&TubeRecord::max_plate_voltage, &TubeFile::max_plate_voltage),
    holds_text(&TubeRecord::tube_name, &TubeFile::tube_name),
    holds_text(&TubeRecord::cooling, &TubeFile::cooling),
    holds_text(nullptr, &TubeFile::closing_text),
};

// The eight table values of a segment line, fields 3-10, in file order.
constexpr double CurveRow::*kRowFields[kSegmentFields - 2] = {
    &CurveRow::slope_low,       &CurveRow::slope_delta,        &CurveRow::intercept_low,
    &CurveRow::intercept_delta, &CurveRow::adjusted_low,       &CurveRow::adjusted_low_delta,
    &CurveRow::adjusted_high,   &CurveRow::adjusted_high_delta};

// The layout entry of line n (1-18).
constexpr const TubeFileLine& tube_file_line(int n) {
  return kTubeFileLayout[n - 1];
}

// The line (1-18) that holds a value, or 0.
constexpr int line_of(float TubeRecord::*value) {
  for (int n = 1; n <= kTubeFileLines; ++n)
    if (tube_file_line(n).single == value) return n;
  return 0;
}
constexpr int line_of(std::string TubeRecord::*text) {
  for (int n = 1; n <= kTubeFileLines; ++n)
    if (tube_file_line(n).text == text) return n;
  return 0;
}
constexpr int line_of(float TubeFile::*value) {
  for (int n = 1; n <= kTubeFileLines; ++n)
    if (tube_file_line(n).read_single == value) return n;
  return 0;
}
constexpr int line_of(std::string TubeFile::*text) {
  for (int n = 1; n <= kTubeFileLines; ++n)
    if (tube_file_line(n).read_text == text) return n;
  return 0;
}

// Every answer of one value or text has its line.
constexpr bool every_answer_saved() {
  for (const Question& q : kQuestions)
    if ((q.single != nullptr && line_of(q.single) == 0) ||
        (q.text != nullptr && line_of(q.text) == 0))
      return false;
  return true;
}
static_assert(every_answer_saved());
static_assert(tube_file_line(kFirstSegmentLine).segment == 0 &&
              tube_file_line(kFirstSegmentLine + kSegments - 1).segment == kSegments - 1);

}  // namespace kestrin
