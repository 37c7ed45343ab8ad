// SPDX-License-Identifier: MIT
#include "app/tube_check/tube_summary.h"

#include <algorithm>
#include <vector>

#include "app/tube_check/tube_checks.h"
#include "app/tube_check/tube_points.h"
#include "console/numbers/number_text.h"
#include "console/screen/display_text.h"

namespace kestrin {
namespace {

// A value of the table, or the sum of two (the high plate voltage's slope
// and value at 0 A): at the table's four decimals, rounded to nearest, so
// that no double-precision noise shows.
std::string table_text(double value) {
  // A high slope stored as 0.1 plus a change of 0.2 sums to 0.30000000000000004 in doubles;
  // rounded at four decimals it prints as a plain 0.3.
  return value_text(rounded_to(value, 4));
}

// Widening a float to double is exact but brings digits the single never held (0.1 becomes
// 0.10000000149...), so the number is formatted as single precision.
std::string single_text(float value) {
  return std::string(
      record_number_text(number_text(static_cast<double>(value), NumberKind::single_precision)));
}

// Columns of right-aligned cells under headings that may span several
// columns; a spanning heading wider than its columns widens the last one.
struct Table {
  // Spans lie side by side from the left. Each covers at least one column, and together they must
  // cover no more columns than a row has, since the width lookups are not range-checked.
  struct Span {
    std::string heading;
    int columns;
  };
  std::vector<Span> spans;
  std::vector<std::vector<std::string>> rows;  // the column headings first

  // Works in two passes: column widths are settled first, from the cells and then from the
  // headings, and only then is text written. Widths count bytes, so cells and headings line up
  // only when each character is one byte.
  std::string render(const std::string& indent) const {
    // The first row sets the column count: there must be one, and later rows need at least as many
    // cells.
    std::size_t count = rows.front().size();
    std::vector<std::size_t> width(count, 0);
    for (const auto& row : rows)
      for (std::size_t c = 0; c < count; ++c) width[c] = std::max(width[c], row[c].size());
    constexpr std::size_t kGap = 2;
    std::size_t first = 0;
    for (const Span& span : spans) {
      std::size_t last = first + static_cast<std::size_t>(span.columns) - 1;
      // The total counts the gaps inside the span but not the one before it. Two columns of width
      // 3 make 3 + 2 + 3 = 8; a heading of 11 characters leaves 3 over, dealt out one at a time
      // from the right and wrapping round, so the widths become 4 and 5.
      std::size_t total = 0;
      for (std::size_t c = first; c <= last; ++c) total += width[c] + (c > first ? kGap : 0);
      // A heading wider than its columns shares the excess among them.
      for (std::size_t extra = span.heading.size() > total ? span.heading.size() - total : 0,
                       c = last;
           extra > 0; --extra, c = c == first ? last : c - 1)
        ++width[c];
      first = last + 1;
    }
    std::string out = indent;
    first = 0;
    for (const Span& span : spans) {
      // Summed again because the widths may have grown since. The total is now at least the
      // heading's length, so the unsigned subtraction for the padding cannot wrap.
      std::size_t total = 0;
      for (std::size_t c = first; c < first + static_cast<std::size_t>(span.columns); ++c)
        total += width[c] + (c > first ? kGap : 0);
      if (first > 0) out += std::string(kGap, ' ');
      out += span.heading + std::string(total - span.heading.size(), ' ');
      first += static_cast<std::size_t>(span.columns);
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    // The headings are padded on the right, so the blanks after the last one are stripped before
    // the line ends.
    out += '\n';
    for (const auto& row : rows) {
      std::string line = indent;
      for (std::size_t c = 0; c < count; ++c) {
        if (c > 0) line += std::string(kGap, ' ');
        // Padding in front aligns the cells to the right; the width is the largest cell's size or
        // more, so this difference cannot wrap either.
        line += std::string(width[c] - row[c].size(), ' ') + row[c];
      }
      out += line + '\n';
    }
    return out;
  }
};

}  // namespace

std::string tube_summary(const TubeFile& t) {
  // Both voltages are made into text once, unit included, because they serve as headings in both
  // tables as well as in the list of figures.
  const std::string low = single_text(t.plate_voltage_low) + " V";
  const std::string high = single_text(t.plate_voltage_high) + " V";
  std::string out;
  out += "  tube                  " + code_page_437_display(t.tube_name) + "\n";
  out += "  cooling               " + code_page_437_display(t.cooling) + "\n";
  out += "  plate voltage         " + low + " low, " + high + " high, " +
         single_text(t.max_plate_voltage) + " V maximum\n";
  out += "  amplification factor  " + single_text(t.amplification_factor) + "\n";
  out += "  capacitance           " + single_text(t.cathode_grid_capacitance) +
         " pF cathode-grid, " + single_text(t.plate_grid_capacitance) + " pF plate-grid\n";
  out += "  maximum dissipation   " + single_text(t.max_plate_dissipation) + " W plate, " +
         single_text(t.max_grid_dissipation) + " W grid\n";
  // An empty closing text gets no line at all. Its label carries the line number from line_of;
  // with two digits, 7 + 2 + 15 characters bring the text to column 24, where the other values
  // start.
  if (!t.closing_text.empty())
    out += "  line " + std::to_string(line_of(&TubeFile::closing_text)) + std::string(15, ' ') +
           code_page_437_display(t.closing_text) + "\n";
  out += "\n";

  Table table;
  // The spans add up to 1 + 2 + 2 + 2 + 4 = 11 columns, the number of cells in each row below; a
  // column added to the rows needs its span widened too.
  table.spans = {
      {"", 1}, {"Ib (A)", 2}, {"Eg at " + low, 2}, {"Eg at " + high, 2}, {"Ig adjusted (A)", 4}};
  table.rows.push_back(
      {"seg", "from", "to", "slope", "at 0 A", "slope", "at 0 A", low, "change", high, "change"});
  for (int i = 0; i < kSegments; ++i) {
    const TubeFileSegment& s = t.segments[i];
    // Values stored in the table go through value_text as they are; the high slope and intercept
    // are sums and need table_text. The adjusted currents stay split into start and change.
    table.rows.push_back({std::to_string(i + 1), single_text(s.plate_current_start),
                          single_text(s.plate_current_end), value_text(s.row.slope_low),
                          value_text(s.row.intercept_low), table_text(slope_high(s)),
                          table_text(intercept_high(s)), value_text(s.row.adjusted_low),
                          value_text(s.row.adjusted_low_delta), value_text(s.row.adjusted_high),
                          value_text(s.row.adjusted_high_delta)});
  }
  out += table.render("  ");
  out +=
      "  Ib plate current; Eg grid voltage, slope in V/A and value at 0 A in V; Ig adjusted\n"
      "  grid current (Ig - Eg * Ib / Eb) at the segment start and its change to the end\n";

  // The points as typed, taken back out of the segments; the warnings name them.
  TubePoints p = typed_points(points_of(t));
  Table points;
  points.spans = {{"", 1}, {"Ib (A)", 1}, {"Eg (V)", 2}, {"Ig (A)", 2}};
  // The plate current has its whole heading in the span above, so its cell here is empty but must
  // be present to keep the columns in step.
  points.rows.push_back({"point", "", low, high, low, high});
  for (int j = 0; j < kPoints; ++j) {
    // points_of widened the plate current from the segment's value and typed_points leaves it
    // alone, so it is narrowed again to print as the segment table prints it.
    std::vector<std::string> row = {std::to_string(j + 1),
                                    single_text(static_cast<float>(p.plate_current[j]))};
    // Both voltages come before both currents, low plate voltage first, to match the two spans of
    // two columns.
    for (int c = 0; c < 2; ++c) row.push_back(value_text(p.grid_voltage[c][j]));
    for (int c = 0; c < 2; ++c) row.push_back(value_text(p.grid_current[c][j]));
    points.rows.push_back(row);
  }
  out += '\n';
  out += points.render("  ");
  out +=
      "  the eight points as the segments give them back (segment n runs from point n to\n"
      "  point n + 1), with the fewest decimals the table's rounding allows\n";
  return out;
}

}  // namespace kestrin
