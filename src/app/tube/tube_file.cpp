// SPDX-License-Identifier: MIT
// The tube data file, in the order of the layout table: a call for each
// line, so that an error report names the line being written (a test holds
// the calls to the table).
#include "app/tube/tube_file.h"

#include <iterator>

#include "app/tube/tube_file_layout.h"
#include "app/tube/tube_record.h"
#include "console/channel/record_form.h"

namespace kestrin {
namespace {

constexpr int kChannel = 1;

// A single widens to a double exactly; the kind makes it print as a single.
void write_single(float value, ItemEnd item_end, CallSite site) {
  write_number_item(static_cast<double>(value), NumberKind::single_precision, item_end, site);
}

void single_line(float value, CallSite site = CallSite::current()) {
  select_channel(kChannel, site);
  begin_record();
  write_single(value, ItemEnd::last, site);
}

void text_line(const std::string& text, CallSite site = CallSite::current()) {
  select_channel(kChannel, site);
  begin_record();
  write_text_item(text, ItemEnd::last, site);
}

void segment_line(const TubeRecord& r, int i, CallSite site = CallSite::current()) {
  select_channel(kChannel, site);
  begin_record();
  write_single(r.plate_current[i], ItemEnd::more, site);
  write_single(r.plate_current[i + 1], ItemEnd::more, site);
  for (double CurveRow::*field : kRowFields)
    write_number_item(
        r.curve_table[i].*field, NumberKind::double_precision,
        field != kRowFields[std::size(kRowFields) - 1] ? ItemEnd::more : ItemEnd::last, site);
}

}  // namespace

void save_tube_file() {
  const TubeRecord& r = tube_record;
  open_output(r.file_name, kChannel);
  single_line(r.plate_voltage_low);
  single_line(r.plate_voltage_high);
  single_line(r.amplification_factor);
  single_line(r.cathode_grid_capacitance);
  single_line(r.plate_grid_capacitance);
  for (int i = 0; i < kSegments; ++i) segment_line(r, i);
  single_line(r.max_plate_dissipation);
  single_line(r.max_grid_dissipation);
  single_line(r.max_plate_voltage);
  text_line(r.tube_name);
  text_line(r.cooling);
  text_line("");
  close_channel({kChannel});
}

}  // namespace kestrin
