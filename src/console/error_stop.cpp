// SPDX-License-Identifier: MIT
// The run-time error stop.
#include "console/error_stop.h"

#include <array>
#include <cstdio>
#include <cstdlib>

#include "console/channel.h"
#include "console/text_screen.h"
#include "platform/key_wait.h"
#include "platform/standard_streams.h"

namespace kestrin {
namespace {

struct Message {
  std::uint16_t code;
  std::string_view text;
};

constexpr std::uint16_t code_of(ErrorNumber number) {
  return static_cast<std::uint16_t>(number);
}

// Numbered errors are stored under 0x1000 + number.
constexpr std::array kMessages = {
    Message{0x1005, "Illegal function call"},
    Message{0x1006, "Overflow"},
    Message{0x1007, "Out of memory"},
    Message{0x100B, "Division by zero"},
    Message{0x100D, "Type mismatch"},
    Message{0x100E, "Out of string space"},
    Message{0x1010, "String formula too complex"},
    Message{0x1018, "Device timeout"},
    Message{0x1019, "Device fault"},
    Message{0x101B, "Out of paper"},
    Message{0x1034, "Bad file name or number"},
    Message{0x1035, "File not found"},
    Message{0x1036, "Bad file mode"},
    Message{0x1037, "File already open"},
    Message{0x1039, "Device I/O error"},
    Message{0x103D, "Disk full"},
    Message{0x103E, "Input past end of file"},
    Message{0x1040, "Bad file name"},
    Message{0x1043, "Too many files"},
    Message{0x1044, "Device unavailable"},
    Message{0x1046, "Permission denied"},
    Message{0x1047, "Disk not ready"},
    Message{0x1048, "Disk-media error"},
    Message{0x104B, "Path/File access error"},
    Message{0x104C, "Path not found"},
    Message{0x1050, "Feature removed"},
    Message{0x10FF, "Unprintable error"},
    Message{code_of(kRedoFromStart), "Redo from start"},
    Message{code_of(kHitAnyKey), "Hit any key to return to system"},
    Message{code_of(kInText), " in "},
    Message{code_of(kModuleText), "module "},
    Message{code_of(kAtAddressText), " at address "},
    Message{code_of(kBreakText), "*Break*"},
    Message{code_of(kStringSpaceCorrupt), "String space corrupt"},
    Message{code_of(kOutOfStackSpace), "Out of stack space"},
};

constexpr std::string_view kModuleName = "KESTRINE";
constexpr std::string_view kLineEnd = "\r\n";

// FNV-1a of the file's own name (not its directory), folded to 16 bits, so
// the location does not change with where the tree was built.
std::uint16_t file_group(std::string_view path) {
  std::size_t slash = path.find_last_of("/\\");
  if (slash != std::string_view::npos) path.remove_prefix(slash + 1);
  std::uint32_t hash = 2166136261u;
  for (char c : path) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
  return static_cast<std::uint16_t>((hash >> 16) ^ (hash & 0xFFFF));
}

// Error-stop state: non-zero while a stop is in progress.
ErrorNumber last_error = kNoError;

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
    read_key(true);
    discard_keys();
    write_stop_text(kLineEnd);
  }
  restore_console();
  platform::stdout_flush();
  std::_Exit(exit_status);
}

}  // namespace

void raise_error(ErrorNumber code, CallSite site) {
  throw RunError{code, site};
}

std::string_view error_message(ErrorNumber code) {
  std::uint16_t number = code_of(code);
  auto key = (number >> 8) == 0 ? static_cast<std::uint16_t>(0x1000 + number) : number;
  for (const Message& m : kMessages)
    if (m.code == key) return m.text;
  return "Unprintable error";
}

std::string code_location(const CallSite& site) {
  char text[10];
  std::snprintf(text, sizeof text, "%04X:%04X", file_group(site.file_name()),
                static_cast<unsigned>(site.line() & 0xFFFF));
  return text;
}

std::string error_report(ErrorNumber code, const CallSite& site) {
  std::string report(error_message(code));
  if (code_of(code) < 0x9400) {
    report += error_message(kInText);
    report += error_message(kModuleText);
    report += kModuleName;
    report += error_message(kAtAddressText);
    report += code_location(site);
  }
  return report;
}

void error_stop(const RunError& error) {
  last_error = error.code;
  write_report(error);
  finish_stop(255);
}

void break_stop() {
  discard_keys();
  last_error = kBreakText;
  write_stop_text(error_message(kBreakText));
  finish_stop(0);
}

}  // namespace kestrin
