// SPDX-License-Identifier: MIT
#include "app/tube_check/tube_summary.h"

#include <algorithm>
#include <vector>

#include "app/tube_check/tube_checks.h"
#include "console/numbers/number_text.h"
#include "console/screen/display_text.h"

namespace kestrin {
namespace {

std::string single_text(float value) {
  return std::string(
      record_number_text(number_text(static_cast<double>(value), NumberKind::single_precision)));
}

// Columns of right-aligned cells under headings that may span several
// columns; a spanning heading wider than its columns widens the last one.
struct Table {
  struct Span {
    std::string heading;
    int columns;
  };
  std::vector<Span> spans;
  std::vector<std::vector<std::string>> rows;  // the column headings first

  std::string render(const std::string& indent) const {
    std::size_t count = rows.front().size();
    std::vector<std::size_t> width(count, 0);
    for (const auto& row : rows)
      for (std::size_t c = 0; c < count; ++c) width[c] = std::max(width[c], row[c].size());
    constexpr std::size_t kGap = 2;
    std::size_t first = 0;
    for (const Span& span : spans) {
      std::size_t last = first + static_cast<std::size_t>(span.columns) - 1;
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
      std::size_t total = 0;
      for (std::size_t c = first; c < first + static_cast<std::size_t>(span.columns); ++c)
        total += width[c] + (c > first ? kGap : 0);
      if (first > 0) out += std::string(kGap, ' ');
      out += span.heading + std::string(total - span.heading.size(), ' ');
      first += static_cast<std::size_t>(span.columns);
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    out += '\n';
    for (const auto& row : rows) {
      std::string line = indent;
      for (std::size_t c = 0; c < count; ++c) {
        if (c > 0) line += std::string(kGap, ' ');
        line += std::string(width[c] - row[c].size(), ' ') + row[c];
      }
      out += line + '\n';
    }
    return out;
  }
};

}  // namespace

std::string tube_summary(const TubeFile& t) {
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
  if (!t.closing_text.empty())
    out += "  line 18               " + code_page_437_display(t.closing_text) + "\n";
  out += "\n";

  Table table;
  table.spans = {
      {"", 1}, {"Ib (A)", 2}, {"Eg at " + low, 2}, {"Eg at " + high, 2}, {"Ig adjusted (A)", 4}};
  table.rows.push_back(
      {"seg", "from", "to", "slope", "at 0 A", "slope", "at 0 A", low, "change", high, "change"});
  for (int i = 0; i < kSegments; ++i) {
    const TubeFileSegment& s = t.segments[i];
    table.rows.push_back({std::to_string(i + 1), single_text(s.plate_current_start),
                          single_text(s.plate_current_end), value_text(s.row.slope_low),
                          value_text(s.row.intercept_low), value_text(slope_high(s)),
                          value_text(intercept_high(s)), value_text(s.row.adjusted_low),
                          value_text(s.row.adjusted_low_delta), value_text(s.row.adjusted_high),
                          value_text(s.row.adjusted_high_delta)});
  }
  out += table.render("  ");
  out +=
      "  Ib plate current; Eg grid voltage, slope in V/A and value at 0 A in V; Ig adjusted\n"
      "  grid current (Ig - Eg * Ib / Eb) at the segment start and its change to the end\n";
  return out;
}

}  // namespace kestrin
