// SPDX-License-Identifier: MIT
// The run-time error stop.
#include "console/stop/error_stop.h"

#include <cstdlib>
#include <string>
#include <string_view>

#include "console/channel/channel.h"
#include "console/screen/display.h"
#include "console/screen/keys.h"
#include "console/screen/standard_output.h"
#include "console/screen/text_screen.h"
#include "console/stop/end_note.h"
#include "console/stop/end_program.h"
#include "console/stop/error_messages.h"
#include "console/stop/error_report.h"
#include "console/stop/stop_note.h"
#include "platform/process/key_wait.h"
#include "platform/process/standard_streams.h"

namespace kestrin {
namespace {

constexpr std::string_view kLineEnd = "\r\n";

// The report line between its line ends, in the colours last set whatever
// the cells it lands on showed; on the display it blanks the rest of its row,
// so that no older text reads as part of it. A redirected standard output
// that does not take it (a full disk, a closed pipe) leaves it on standard
// error as well, so that no failure ends in silence.
void write_report(const RunError& error) {
  std::string report = error_report(error.code, error.site);
  if (!text_screen.output_redirected) {
    write_stop_text(kLineEnd);
    write_stop_text(report);
    clear_rest_of_row();
    write_stop_text(kLineEnd);
    return;
  }
  std::string line = std::string(kLineEnd) + report + std::string(kLineEnd);
  if (platform::stdout_write_through(line) != kNoError) platform::stderr_write(report + "\n");
}

[[noreturn]] void finish_stop(int exit_status) {
  // Every open channel is closed; a failure there is reported the same way
  // and the stop goes on with the others (the channel is already released).
  for (;;) {
    try {
      close_all_channels();
      break;
    } catch (const RunError& again) {
      write_report(again);
    }
  }
  if (!text_screen.input_redirected && !text_screen.output_redirected) {
    write_stop_text(kLineEnd);
    write_stop_text(error_message(kHitAnyKey));
    flush_display();
    // The short pause. A continue after a stop in it takes the terminal
    // again at once (the display presents), so that keys typed after fg are
    // dropped with the others below, not left in a cooked terminal's line.
    for (int left = 200; platform::sleep_until_event(left);) flush_display();
    discard_keys();
    // Any key ends the stop; which one does not matter.
    static_cast<void>(read_key(true));
    discard_keys();
    write_stop_text(kLineEnd);
  }
  restore_console();
  platform::stdout_flush();
  write_stop_note();
  write_end_note();
  std::_Exit(exit_status);
}

}  // namespace

void error_stop(const RunError& error) {
  write_report(error);
  finish_stop(255);
}

void break_stop() {
  discard_keys();
  write_stop_text(error_message(kBreakText));
  finish_stop(0);
}

}  // namespace kestrin
