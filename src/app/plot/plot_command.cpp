// SPDX-License-Identifier: MIT
#include "app/plot/plot_command.h"

#include <optional>

#include "app/plot/plate_plot.h"
#include "app/plot/tube_plot.h"
#include "app/tube_check/checked_tube.h"
#include "app/tube_check/fitted_model.h"
#include "app/tube_check/tool_document.h"
#include "app/tube_check/tube_points.h"
#include "console/channel/tool_io.h"

namespace kestrin {

int run_plot(const std::vector<std::string>& files, const std::string& output, bool plate) {
  std::vector<PlottedTube> tubes;
  std::vector<tube_model::KorenParameters> laws;
  std::string messages;
  for (const std::string& file : files) {
    const std::string shown_name = shown_name_of(file);
    std::optional<CheckedTube> loaded = load_checked_tube(file, shown_name);
    if (!loaded) return 1;
    if (plate) {
      // The same model --check shows; none where the points give none.
      FittedModel fitted = fit_tube_model(points_of(loaded->tube));
      if (!fitted.valid) {
        tool_message(shown_name + ": no model: " + fitted.refusal + "\n");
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

}  // namespace kestrin
