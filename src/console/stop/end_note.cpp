// SPDX-License-Identifier: MIT
#include "console/stop/end_note.h"

#include <utility>

#include "platform/process/standard_streams.h"

namespace kestrin {
namespace {

// Keeps one text for the run: set_end_note replaces it, write_end_note sends it to standard error
// unless empty.
std::string end_note;

}  // namespace

void set_end_note(std::string lines) {
  end_note = std::move(lines);
}

void write_end_note() {
  if (!end_note.empty()) platform::stderr_write(end_note);
}

}  // namespace kestrin
