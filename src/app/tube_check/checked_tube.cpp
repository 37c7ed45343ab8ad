// SPDX-License-Identifier: MIT
#include "app/tube_check/checked_tube.h"

#include <algorithm>

#include "app/tube/tube_file_refusal.h"
#include "app/tube_check/physics_checks.h"
#include "app/tube_check/tube_checks.h"
#include "console/channel/tool_io.h"
#include "console/screen/display_text.h"

namespace kestrin {
namespace {

// "-" names standard input, as for most tools.
constexpr const char* kStandardInput = "-";

std::string place_text(const std::string& shown_name, FilePlace place) {
  return shown_name + ": line " + std::to_string(place.line) + ", field " +
         std::to_string(place.field);
}

// People think of a curve value by its point; the rest by its place.
std::string warning_place(const std::string& shown_name, const FileWarning& w) {
  if (w.point == kEveryPoint) return shown_name + ": points 1-8";
  if (w.point > 0) return shown_name + ": point " + std::to_string(w.point);
  return place_text(shown_name, w.place);
}

}  // namespace

std::string shown_name_of(const std::string& file) {
  return file == kStandardInput ? "(standard input)" : host_name_display(file);
}

std::optional<CheckedTube> load_checked_tube(const std::string& file,
                                             const std::string& shown_name) {
  std::optional<std::string> bytes =
      load_tool_file(file, shown_name, "tube data file", file == kStandardInput);
  if (!bytes) return std::nullopt;
  try {
    TubeFileReading reading = read_tube_file(*bytes);
    CheckedTube loaded{std::move(reading.tube), std::move(reading.warnings)};
    for (const auto& more : {check_tube(loaded.tube), check_physics(loaded.tube)})
      loaded.warnings.insert(loaded.warnings.end(), more.begin(), more.end());
    // Those named by their place in file order, then those about a whole
    // line of points, then those named by a point in the order of the points.
    std::stable_sort(loaded.warnings.begin(), loaded.warnings.end(),
                     [](const FileWarning& a, const FileWarning& b) {
                       auto group = [](const FileWarning& w) {
                         return w.point == 0 ? 0 : w.point == kEveryPoint ? 1 : 2;
                       };
                       if (group(a) != group(b)) return group(a) < group(b);
                       if (group(a) == 2) return a.point < b.point;
                       return group(a) == 0 &&
                              (a.place.line != b.place.line ? a.place.line < b.place.line
                                                            : a.place.field < b.place.field);
                     });
    return loaded;
  } catch (const MalformedTubeFile& m) {
    tool_message(shown_name + ": " + refusal_text(m) + "\n");
    return std::nullopt;
  }
}

std::string warning_lines(const std::string& shown_name, const std::vector<FileWarning>& warnings) {
  std::string out;
  for (const FileWarning& w : warnings)
    out += warning_place(shown_name, w) + ": warning: " + w.text + "\n";
  return out;
}

}  // namespace kestrin
