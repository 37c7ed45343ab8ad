// SPDX-License-Identifier: MIT
// Input and output of the command-line tools (--check, --plot): a file read
// whole, a file replaced whole, standard output and standard error. The data
// entry's own file goes through a channel instead.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace kestrin {

// The most a command-line mode reads of its input file: far more than the
// longest file the program writes or reads back (18 lines, or 15 answers, of
// at most 255 characters), so that a larger file, or an endless device, is
// refused without being read to its end.
constexpr std::size_t kToolFileLimit = 4 << 20;

// A command-line mode's input file read whole (standard input for
// `standard_input`): its bytes, or nothing after a line on standard error,
// "SHOWN: cannot read: <reason>" or "SHOWN: not a KIND: larger than
// kToolFileLimit bytes" (KIND: what the file should be, "tube data file").
std::optional<std::string> load_tool_file(const std::string& path, std::string_view shown,
                                          std::string_view kind, bool standard_input = false);

// A file read whole: `read` false when it could not be, `reason` the
// system's reason; over_limit when it holds more than the `limit` bytes kept.
struct ToolFile {
  bool read;
  bool over_limit;
  std::string bytes;
  std::string reason;
};

// Reads the file `path` names on the command line, keeping at most `limit`
// bytes; `reason` says why it could not be read.
ToolFile read_tool_file(const std::string& path, std::size_t limit);
// The same for standard input ("-" on the command line).
ToolFile read_tool_input(std::size_t limit);

// Puts `bytes` in the place of the file `path` names, never leaving a half
// written file under its name: "" or the system's reason.
std::string replace_tool_file(const std::string& path, std::string_view bytes);

// Standard output, buffered until tool_flush.
void tool_output(std::string_view bytes);
void tool_flush();

// A message on standard error, after what standard output holds so far.
void tool_message(std::string_view text);

// On a terminal, waits until a line is typed (Enter), after `prompt` on
// standard error: false when the input ends or Ctrl-C breaks first. With
// standard input redirected (a script) true at once.
bool tool_await_enter(std::string_view prompt);

// The end of every command-line mode, whatever it wrote and however: its
// output made sure to have reached standard output, else
// "kestrin: write error: <reason>" on standard error and status 1; `status`
// otherwise.
int tool_finish(int status);

}  // namespace kestrin
