// SPDX-License-Identifier: MIT
#include "app/tube_check/check_commands.h"

#include <algorithm>
#include <optional>

#include "app/tube_check/checked_tube.h"
#include "app/tube_check/fitted_model.h"
#include "app/tube_check/model_summary.h"
#include "app/tube_check/spice_model_of.h"
#include "app/tube_check/tool_document.h"
#include "app/tube_check/tube_points.h"
#include "app/tube_check/tube_summary.h"
#include "console/channel/tool_io.h"
#include "console/numbers/number_text.h"
#include "console/screen/display_text.h"

namespace kestrin {
namespace {

// Turns tube data files into text for the terminal or a circuit simulator. Both commands load
// through load_checked_tube, which reports an unreadable or malformed file itself, so here it only
// sets the exit status. The check prints one line a file, or a block with the tube, its fitted
// model and its warnings; the other command fits the same model and writes it as a subcircuit.
std::string brief_line(const std::string& shown_name, const CheckedTube& loaded) {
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

}  // namespace

// Warnings and a refused model leave the status at 0; a file that does not load makes it 1, and
// the files after it are still shown.
int run_check(const std::vector<std::string>& files, bool brief) {
  int status = 0;
  bool first = true;
  for (const std::string& file : files) {
    const std::string shown_name = shown_name_of(file);
    std::optional<CheckedTube> loaded = load_checked_tube(file, shown_name);
    if (!loaded) {
      status = 1;
      continue;
    }
    if (brief) {
      tool_output(brief_line(shown_name, *loaded));
      continue;
    }
    // A blank line parts the blocks. Files that fail to load do not clear `first`, so the first
    // block printed has none above it.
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

int run_spice(const std::string& file, const std::string& output) {
  const std::string shown_name = shown_name_of(file);
  std::optional<CheckedTube> loaded = load_checked_tube(file, shown_name);
  if (!loaded) return 1;
  const TubeFile& t = loaded->tube;
  FittedModel fitted = fit_tube_model(points_of(t));
  // Returns before the warnings are put together and before `output` is written: a refused model
  // gives this message alone.
  if (!fitted.valid) {
    tool_message(shown_name + ": no model: " + fitted.refusal + "\n");
    return 1;
  }
  // What --check warns about the model inherits; the terminal hears of it.
  std::string messages = warning_lines(shown_name, loaded->warnings);
  // One or two such points are too few for the fit to try a law; three or more can still give
  // none.
  if (fitted.grid_points > 0 && !fitted.grid_law)
    messages += shown_name + ": the grid current of " + std::to_string(fitted.grid_points) +
                (fitted.grid_points == 1 ? " point" : " points") +
                " gives no law of it: the model draws none\n";
  tool_message(messages);
  return write_document(output, spice_subcircuit(spice_model_of(fitted, t, shown_name)));
}

}  // namespace kestrin
