// SPDX-License-Identifier: MIT
#include "console/stop/stop_note.h"

#include <utility>

#include "platform/process/signals.h"
#include "platform/process/standard_streams.h"

namespace kestrin {
namespace {

std::string note;

}  // namespace

void set_stop_note(std::string lines) {
  note = std::move(lines);
  // A signal that ends the run says it too.
  platform::signals_note_farewell(note.empty() ? nullptr : (note + "\n").c_str());
}

void write_stop_note() {
  if (!note.empty()) platform::stderr_write(note + "\n");
}

}  // namespace kestrin
