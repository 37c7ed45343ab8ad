// SPDX-License-Identifier: MIT
// A slip in one typed grid voltage bends the slope of the segments on both
// sides of its point; a slope that disagrees with both its neighbours is the
// mark of such a slip, while a slope that grows steadily is a tube's
// curvature. An end segment has one neighbour: it only counts as a slip
// when that neighbour agrees with its own other neighbour.
#include "app/tube_check/tube_checks.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "console/numbers/number_text.h"

namespace kestrin {
namespace {

constexpr int kSlopeField = 3;  // the low slope; the high one is made with field 4

std::string single_text(float value) {
  return std::string(
      record_number_text(number_text(static_cast<double>(value), NumberKind::single_precision)));
}

int sign_of(double v) {
  return v > 0 ? 1 : v < 0 ? -1 : 0;
}

enum class Disagreement { none, sign, larger, smaller, mixed };

Disagreement compare(double slope, double neighbour) {
  if (sign_of(slope) != sign_of(neighbour)) return Disagreement::sign;
  if (std::fabs(slope) > 3 * std::fabs(neighbour)) return Disagreement::larger;
  if (3 * std::fabs(slope) < std::fabs(neighbour)) return Disagreement::smaller;
  return Disagreement::none;
}

const char* how(Disagreement d) {
  switch (d) {
    case Disagreement::sign:
      return "has another sign than";
    case Disagreement::larger:
      return "is more than 3 times";
    case Disagreement::smaller:
      return "is less than a third of";
    case Disagreement::mixed:
      return "disagrees with";
    case Disagreement::none:
      break;
  }
  return "";
}

void check_slopes(const double (&slope)[kSegments], const char* at, int field,
                  std::vector<FileWarning>& out) {
  for (int i = 0; i < kSegments; ++i) {
    Disagreement d;
    std::string neighbours;
    if (i > 0 && i < kSegments - 1) {
      Disagreement before = compare(slope[i], slope[i - 1]);
      Disagreement after = compare(slope[i], slope[i + 1]);
      d = before == Disagreement::none || after == Disagreement::none ? Disagreement::none
          : before == after                                           ? before
                                                                      : Disagreement::mixed;
      neighbours = "both neighbours' (" + value_text(slope[i - 1]) + " and " +
                   value_text(slope[i + 1]) + " V/A)";
    } else {
      int n = i == 0 ? 1 : kSegments - 2;
      int beyond = i == 0 ? 2 : kSegments - 3;
      d = compare(slope[n], slope[beyond]) == Disagreement::none ? compare(slope[i], slope[n])
                                                                 : Disagreement::none;
      neighbours = "its neighbour's (" + value_text(slope[n]) + " V/A)";
    }
    if (d == Disagreement::none) continue;
    out.push_back({{kFirstSegmentLine + i, field},
                   "the grid-voltage slope " + value_text(slope[i]) + " V/A " + at + " " + how(d) +
                       " " + neighbours + ": a typing slip?"});
  }
}

}  // namespace

std::string value_text(double value) {
  return std::string(record_number_text(number_text(value, NumberKind::double_precision)));
}

double slope_high(const TubeFileSegment& s) {
  return s.row.slope_low + s.row.slope_delta;
}

double intercept_high(const TubeFileSegment& s) {
  return s.row.intercept_low + s.row.intercept_delta;
}

std::vector<FileWarning> check_tube(const TubeFile& t) {
  std::vector<FileWarning> out;
  if (!(t.plate_voltage_low < t.plate_voltage_high))
    out.push_back({{1, 1},
                   "the low plate voltage " + single_text(t.plate_voltage_low) +
                       " V is not below the high plate voltage " +
                       single_text(t.plate_voltage_high) + " V"});
  if (t.plate_voltage_high > t.max_plate_voltage)
    out.push_back({{2, 1},
                   "the high plate voltage " + single_text(t.plate_voltage_high) +
                       " V is above the maximum plate voltage " + single_text(t.max_plate_voltage) +
                       " V"});

  for (int i = 0; i < kSegments; ++i) {
    const TubeFileSegment& s = t.segments[i];
    int line = kFirstSegmentLine + i;
    if (i > 0 && s.plate_current_start != t.segments[i - 1].plate_current_end)
      out.push_back({{line, 1},
                     "the segment starts at " + single_text(s.plate_current_start) +
                         " A, but the one before ends at " +
                         single_text(t.segments[i - 1].plate_current_end) +
                         " A: the file was edited by hand"});
    if (!(s.plate_current_end > s.plate_current_start))
      out.push_back({{line, 2},
                     "the plate current does not increase: " + single_text(s.plate_current_start) +
                         " A to " + single_text(s.plate_current_end) + " A"});
  }

  double low[kSegments], high[kSegments];
  for (int i = 0; i < kSegments; ++i) {
    low[i] = t.segments[i].row.slope_low;
    high[i] = slope_high(t.segments[i]);
  }
  std::vector<FileWarning> slopes;
  check_slopes(low, ("at " + single_text(t.plate_voltage_low) + " V").c_str(), kSlopeField, slopes);
  check_slopes(high, ("at " + single_text(t.plate_voltage_high) + " V").c_str(), kSlopeField + 1,
               slopes);
  out.insert(out.end(), slopes.begin(), slopes.end());
  std::stable_sort(out.begin(), out.end(), [](const FileWarning& a, const FileWarning& b) {
    return a.place.line != b.place.line ? a.place.line < b.place.line
                                        : a.place.field < b.place.field;
  });
  return out;
}

}  // namespace kestrin
