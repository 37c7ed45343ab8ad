// SPDX-License-Identifier: MIT
// The record form: a number's text without its leading blank, a text between
// double quotes as it is, "," after an item with more to come, the channel's
// line end after the last.
#include "console/channel/record_form.h"

namespace kestrin {
namespace {

// Set by begin_record, cleared by the statement's last item.
bool record_form = false;

void begin_item(CallSite site) {
  if (!record_form) raise_error(kIllegalFunctionCall, site);
}

void end_item(ItemEnd item_end, CallSite site) {
  if (item_end == ItemEnd::more) {
    channel_write(",", site);
    return;
  }
  record_form = false;
  end_line(site);
}

}  // namespace

void begin_record() {
  record_form = true;
}

void write_number_item(double value, NumberKind kind, ItemEnd item_end, CallSite site) {
  begin_item(site);
  NumberText text = number_text(value, kind);
  channel_write(record_number_text(text), site);
  end_item(item_end, site);
}

void write_text_item(std::string_view text, ItemEnd item_end, CallSite site) {
  begin_item(site);
  channel_write("\"", site);
  channel_write(text, site);
  channel_write("\"", site);
  end_item(item_end, site);
}

}  // namespace kestrin
