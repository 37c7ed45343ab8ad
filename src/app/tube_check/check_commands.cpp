// SPDX-License-Identifier: MIT
#include "app/tube_check/check_commands.h"

#include <algorithm>
#include <optional>

#include "app/tube_check/tube_checks.h"
#include "app/tube_check/tube_file_reader.h"
#include "app/tube_check/tube_plot.h"
#include "app/tube_check/tube_summary.h"
#include "console/channel/tool_io.h"
#include "console/screen/display_text.h"

namespace kestrin {
namespace {

// Far more than 18 lines of the longest texts line input takes; a larger
// file (or an endless device) is not read to its end.
constexpr std::size_t kFileLimit = 4 << 20;
constexpr std::size_t kFoundShown = 24;

void report_error(const std::string& text) {
  tool_message(text + "\n");
}

std::string place_text(const std::string& shown_name, FilePlace place) {
  return shown_name + ": line " + std::to_string(place.line) + ", field " +
         std::to_string(place.field);
}

struct Loaded {
  TubeFile tube;
  std::vector<FileWarning> warnings;  // the reader's and the checks', in file order
};

// Reads and checks one file; a file that cannot be read or is malformed is
// reported on standard error.
std::optional<Loaded> load(const std::string& file, const std::string& shown_name) {
  ToolFile whole = read_tool_file(file, kFileLimit);
  if (!whole.read) {
    report_error(shown_name + ": cannot read: " + whole.reason);
    return std::nullopt;
  }
  if (whole.over_limit) {
    report_error(shown_name + ": not a tube data file: larger than " + std::to_string(kFileLimit) +
                 " bytes");
    return std::nullopt;
  }
  try {
    TubeFileReading reading = read_tube_file(whole.bytes);
    Loaded loaded{std::move(reading.tube), std::move(reading.warnings)};
    std::vector<FileWarning> checks = check_tube(loaded.tube);
    loaded.warnings.insert(loaded.warnings.end(), checks.begin(), checks.end());
    std::stable_sort(loaded.warnings.begin(), loaded.warnings.end(),
                     [](const FileWarning& a, const FileWarning& b) {
                       return a.place.line != b.place.line ? a.place.line < b.place.line
                                                           : a.place.field < b.place.field;
                     });
    return loaded;
  } catch (const MalformedTubeFile& m) {
    std::string found = !m.found_is_bytes ? m.found
                        : m.found.empty()
                            ? "nothing"
                            : "\"" + code_page_437_display(m.found, kFoundShown) + "\"";
    report_error(place_text(shown_name, m.place) + ": expected " + m.expected + ", found " + found);
    return std::nullopt;
  }
}

std::string warning_lines(const std::string& shown_name, const std::vector<FileWarning>& warnings) {
  std::string out;
  for (const FileWarning& w : warnings)
    out += place_text(shown_name, w.place) + ": warning: " + w.text + "\n";
  return out;
}

}  // namespace

int run_check(const std::vector<std::string>& files) {
  int status = 0;
  bool first = true;
  for (const std::string& file : files) {
    const std::string shown_name = host_name_display(file);
    std::optional<Loaded> loaded = load(file, shown_name);
    if (!loaded) {
      status = 1;
      continue;
    }
    std::string out = first ? "" : "\n";
    first = false;
    out += shown_name + "\n" + tube_summary(loaded->tube) + "\n";
    out +=
        loaded->warnings.empty() ? "  no warnings\n" : warning_lines(shown_name, loaded->warnings);
    tool_output(out);
  }
  tool_flush();
  return status;
}

int run_plot(const std::string& file, const std::string& output) {
  const std::string shown_name = host_name_display(file);
  std::optional<Loaded> loaded = load(file, shown_name);
  if (!loaded) return 1;
  std::string svg = tube_plot_svg(loaded->tube, loaded->warnings);
  // The warnings are marked in the picture; the terminal hears of them too.
  tool_message(warning_lines(shown_name, loaded->warnings));
  if (output.empty()) {
    tool_output(svg);
    tool_flush();
    return 0;
  }
  std::string reason = replace_tool_file(output, svg);
  if (!reason.empty()) {
    report_error(host_name_display(output) + ": cannot write: " + reason);
    return 1;
  }
  return 0;
}

}  // namespace kestrin
