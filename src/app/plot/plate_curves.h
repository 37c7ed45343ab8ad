// SPDX-License-Identifier: MIT
// The curves of the plate characteristics: plate current against plate
// voltage from the tube's model, one curve for each grid voltage in round
// steps across the typed range, solid where the measured points hold the
// model (between the two measured plate voltages, over the typed plate
// currents) and dashed where it is the model's extrapolation; the typed
// points on them, the maximum plate dissipation and plate voltage, and the
// two measured plate voltages.
#pragma once

#include <vector>

#include "app/plot/plot_marks.h"
#include "app/plot/plot_panel.h"
#include "app/plot/transfer_plot.h"
#include "app/tube_model/koren_law.h"

namespace kestrin {

struct PlateTube {
  TransferTube points;  // the typed points read back
  tube_model::KorenParameters law;
};

// The grid voltages of the curves: the multiples of a round step (five to
// ten of them across the typed grid voltages) from the one at or below the
// lowest typed to the one at or above the highest.
std::vector<double> curve_grid_voltages(const TransferTube& tube);

// What a tube's plate characteristics span: plate voltage up to beyond its
// maximum, plate current up to beyond the typed.
struct PlateRanges {
  double plate_voltage_high, plate_current_high;
};
PlateRanges plate_ranges(const TransferTube& tube);

// Draws into the open group of the panel; the labels are left to be placed
// once every mark is drawn.
void draw_plate_curves(Svg& svg, Layout& layout, const Panel& panel, const PlateTube& tube,
                       std::vector<PendingLabel>& labels);

}  // namespace kestrin
