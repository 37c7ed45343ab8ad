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

#include "app/tube_check/warning_numbers.h"
#include "console/numbers/number_text.h"

namespace kestrin {
namespace {

constexpr int kSlopeField = 3;  // the low slope; the high one is made with field 4

// Grid voltages read off a chart are rounded to half a volt: the change
// over a segment may be off by that much, which over a short segment of a
// flat characteristic is a large part of it. (Above 20 V a chart is read to
// a volt, but there the changes are large and a slip of a fifth is still
// to be seen.)
constexpr double kReading = 0.5;  // V

// The float is widened only to fit the parameter; the single-precision kind decides the digits, so
// the text matches the one the reader compares a field with.
std::string single_text(float value) {
  return std::string(
      record_number_text(number_text(static_cast<double>(value), NumberKind::single_precision)));
}

// Zero is a sign of its own: a zero slope next to a positive or negative one differs in sign,
// while two zero slopes agree.
int sign_of(double v) {
  return v > 0 ? 1 : v < 0 ? -1 : 0;
}

// How a slope differs from its neighbours. compare() returns the first four; `mixed` is set in
// check_slopes when the two sides disagree in different ways.
enum class Disagreement { none, sign, larger, smaller, mixed };

// Two slopes, each known within a slack that the reading leaves: they
// disagree only where every pair of values within the slacks does.
Disagreement compare_slopes(double slope, double neighbour, double slack, double neighbour_slack) {
  double s = std::fabs(slope), n = std::fabs(neighbour);
  if (sign_of(slope) != sign_of(neighbour) && (slack == 0 || s > slack) &&
      (neighbour_slack == 0 || n > neighbour_slack))
    return Disagreement::sign;
  if (s - slack > 3 * (n + neighbour_slack)) return Disagreement::larger;
  if (3 * (s + slack) < n - neighbour_slack) return Disagreement::smaller;
  return Disagreement::none;
}

// The words fit between the slope and the neighbours' values in the warning, so a new wording has
// to read on into "both neighbours'" or "its neighbour's".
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

void check_slopes(const double (&slope)[kSegments], const double (&slack)[kSegments],
                  const char* at, int field, std::vector<FileWarning>& out) {
  auto compare = [&](int a, int b) {
    return compare_slopes(slope[a], slope[b], slack[a], slack[b]);
  };
  for (int i = 0; i < kSegments; ++i) {
    Disagreement d;
    std::string neighbours;
    if (i > 0 && i < kSegments - 1) {
      Disagreement before = compare(i, i - 1);
      Disagreement after = compare(i, i + 1);
      d = before == Disagreement::none || after == Disagreement::none ? Disagreement::none
          : before == after                                           ? before
                                                                      : Disagreement::mixed;
      neighbours = "both neighbours' (" + plain_number(slope[i - 1], 4) + " and " +
                   plain_number(slope[i + 1], 4) + " V/A)";
    } else {
      int n = i == 0 ? 1 : kSegments - 2;
      int beyond = i == 0 ? 2 : kSegments - 3;
      d = compare(n, beyond) == Disagreement::none ? compare(i, n) : Disagreement::none;
      neighbours = "its neighbour's (" + plain_number(slope[n], 4) + " V/A)";
    }
    if (d == Disagreement::none) continue;
    out.push_back({{kFirstSegmentLine + i, field},
                   "the grid-voltage slope " + plain_number(slope[i], 4) + " V/A " + at + " " +
                       how(d) + " " + neighbours + ": a typing slip?"});
  }
}

}  // namespace

std::string value_text(double value) {
  return std::string(record_number_text(number_text(value, NumberKind::double_precision)));
}

// The file's second slope value is a change, so the slope at the high plate voltage is the sum: 50
// with a change of -5 gives 45 V/A.
double slope_high(const TubeFileSegment& s) {
  return s.row.slope_low + s.row.slope_delta;
}

double intercept_high(const TubeFileSegment& s) {
  return s.row.intercept_low + s.row.intercept_delta;
}

std::vector<FileWarning> check_tube(const TubeFile& t) {
  std::vector<FileWarning> out;
  if (!(t.plate_voltage_low < t.plate_voltage_high))
    out.push_back({{line_of(&TubeFile::plate_voltage_low), 1},
                   "the low plate voltage " + single_text(t.plate_voltage_low) +
                       " V is not below the high plate voltage " +
                       single_text(t.plate_voltage_high) + " V"});
  if (t.plate_voltage_high > t.max_plate_voltage)
    out.push_back({{line_of(&TubeFile::plate_voltage_high), 1},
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

  double low[kSegments], high[kSegments], low_slack[kSegments], high_slack[kSegments];
  for (int i = 0; i < kSegments; ++i) {
    const TubeFileSegment& s = t.segments[i];
    low[i] = s.row.slope_low;
    high[i] = slope_high(s);
    double span =
        static_cast<double>(s.plate_current_end) - static_cast<double>(s.plate_current_start);
    double slack = span > 0 ? kReading / span : 0;
    low_slack[i] = high_slack[i] = slack;
  }
  std::vector<FileWarning> slopes;
  check_slopes(low, low_slack, ("at " + single_text(t.plate_voltage_low) + " V").c_str(),
               kSlopeField, slopes);
  check_slopes(high, high_slack, ("at " + single_text(t.plate_voltage_high) + " V").c_str(),
               kSlopeField + 1, slopes);
  out.insert(out.end(), slopes.begin(), slopes.end());
  std::stable_sort(out.begin(), out.end(), [](const FileWarning& a, const FileWarning& b) {
    return a.place.line != b.place.line ? a.place.line < b.place.line
                                        : a.place.field < b.place.field;
  });
  return out;
}

}  // namespace kestrin
