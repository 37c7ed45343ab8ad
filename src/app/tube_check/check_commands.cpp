// SPDX-License-Identifier: MIT
#include "app/tube_check/check_commands.h"

#include <algorithm>
#include <optional>

#include "app/tube/tube_file_reader.h"
#include "app/tube/tube_file_refusal.h"
#include "app/tube_check/fitted_model.h"
#include "app/tube_check/model_summary.h"
#include "app/tube_check/physics_checks.h"
#include "app/tube_check/plate_plot.h"
#include "app/tube_check/spice_model_of.h"
#include "app/tube_check/tube_checks.h"
#include "app/tube_check/tube_plot.h"
#include "app/tube_check/tube_points.h"
#include "app/tube_check/tube_summary.h"
#include "console/channel/tool_io.h"
#include "console/numbers/number_text.h"
#include "console/screen/display_text.h"

namespace kestrin {
namespace {

void report_error(const std::string& text) {
  tool_message(text + "\n");
}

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

// "-" names standard input, as for most tools.
constexpr const char* kStandardInput = "-";

std::string shown_name_of(const std::string& file) {
  return file == kStandardInput ? "(standard input)" : host_name_display(file);
}

struct Loaded {
  TubeFile tube;
  std::vector<FileWarning> warnings;  // the reader's and the checks', in order
};

// Reads and checks one file; a file that cannot be read or is malformed is
// reported on standard error.
std::optional<Loaded> load(const std::string& file, const std::string& shown_name) {
  std::optional<std::string> bytes =
      load_tool_file(file, shown_name, "tube data file", file == kStandardInput);
  if (!bytes) return std::nullopt;
  try {
    TubeFileReading reading = read_tube_file(*bytes);
    Loaded loaded{std::move(reading.tube), std::move(reading.warnings)};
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
    report_error(shown_name + ": " + refusal_text(m));
    return std::nullopt;
  }
}

std::string warning_lines(const std::string& shown_name, const std::vector<FileWarning>& warnings) {
  std::string out;
  for (const FileWarning& w : warnings)
    out += warning_place(shown_name, w) + ": warning: " + w.text + "\n";
  return out;
}

std::string brief_line(const std::string& shown_name, const Loaded& loaded) {
  auto single = [](float v) {
    return std::string(
        record_number_text(number_text(static_cast<double>(v), NumberKind::single_precision)));
  };
  const TubeFile& t = loaded.tube;
  std::size_t count = loaded.warnings.size();
  return shown_name + ": " + single(t.plate_voltage_low) + " V low, " +
         single(t.plate_voltage_high) + " V high, " + single(t.max_plate_voltage) +
         " V maximum; amplification factor " + single(t.amplification_factor) +
         "; plate dissipation " + single(t.max_plate_dissipation) + " W; " +
         (count == 0   ? std::string("no warnings")
          : count == 1 ? std::string("1 warning")
                       : std::to_string(count) + " warnings") +
         "\n";
}

// The output of a tool that writes one document: standard output, or the
// file `output` replaced whole.
int write_document(const std::string& output, const std::string& document) {
  if (output.empty()) {
    tool_output(document);
    tool_flush();
    return 0;
  }
  std::string reason = replace_tool_file(output, document);
  if (!reason.empty()) {
    report_error(host_name_display(output) + ": cannot write: " + reason);
    return 1;
  }
  return 0;
}

}  // namespace

int run_check(const std::vector<std::string>& files, bool brief) {
  int status = 0;
  bool first = true;
  for (const std::string& file : files) {
    const std::string shown_name = shown_name_of(file);
    std::optional<Loaded> loaded = load(file, shown_name);
    if (!loaded) {
      status = 1;
      continue;
    }
    if (brief) {
      tool_output(brief_line(shown_name, *loaded));
      continue;
    }
    std::string out = first ? "" : "\n";
    first = false;
    out += shown_name + "\n" + tube_summary(loaded->tube) + "\n";
    out += model_summary(fit_tube_model(points_of(loaded->tube))) + "\n";
    out +=
        loaded->warnings.empty() ? "  no warnings\n" : warning_lines(shown_name, loaded->warnings);
    tool_output(out);
  }
  tool_flush();
  return status;
}

int run_plot(const std::vector<std::string>& files, const std::string& output, bool plate) {
  std::vector<PlottedTube> tubes;
  std::vector<tube_model::KorenParameters> laws;
  std::string messages;
  for (const std::string& file : files) {
    const std::string shown_name = shown_name_of(file);
    std::optional<Loaded> loaded = load(file, shown_name);
    if (!loaded) return 1;
    if (plate) {
      // The same model --check shows; none where the points give none.
      FittedModel fitted = fit_tube_model(points_of(loaded->tube));
      if (!fitted.valid) {
        report_error(shown_name + ": no model: " + fitted.refusal);
        return 1;
      }
      laws.push_back(fitted.plate);
    }
    messages += warning_lines(shown_name, loaded->warnings);
    tubes.push_back({std::move(loaded->tube), std::move(loaded->warnings), shown_name});
  }
  std::string svg = plate ? plate_plot_svg(tubes, laws) : tube_plot_svg(tubes);
  // The warnings are marked in the picture; the terminal hears of them too.
  tool_message(messages);
  return write_document(output, svg);
}

int run_spice(const std::string& file, const std::string& output) {
  const std::string shown_name = shown_name_of(file);
  std::optional<Loaded> loaded = load(file, shown_name);
  if (!loaded) return 1;
  const TubeFile& t = loaded->tube;
  FittedModel fitted = fit_tube_model(points_of(t));
  if (!fitted.valid) {
    report_error(shown_name + ": no model: " + fitted.refusal);
    return 1;
  }
  // What --check warns about the model inherits; the terminal hears of it.
  std::string messages = warning_lines(shown_name, loaded->warnings);
  if (fitted.grid_points > 0 && !fitted.grid_law)
    messages += shown_name + ": the grid current of " + std::to_string(fitted.grid_points) +
                (fitted.grid_points == 1 ? " point" : " points") +
                " gives no law of it: the model draws none\n";
  tool_message(messages);
  return write_document(output, spice_subcircuit(spice_model_of(fitted, t, shown_name)));
}

}  // namespace kestrin
