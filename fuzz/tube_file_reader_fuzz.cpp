// SPDX-License-Identifier: MIT
// read_tube_file on arbitrary bytes: it refuses or reads, never crashes; what
// it reads survives being written and read again unchanged (but for a DOS
// end-of-file mark, which is not written); the physics checks judge any
// values without a fault; and nothing made
// from the file, summary, SVGs, model or subcircuit, carries a control code
// of the file along.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "app/plot/plate_plot.h"
#include "app/plot/tube_plot.h"
#include "app/spice/spice_subcircuit.h"
#include "app/tube/tube_file_reader.h"
#include "app/tube_check/fitted_model.h"
#include "app/tube_check/model_summary.h"
#include "app/tube_check/physics_checks.h"
#include "app/tube_check/spice_model_of.h"
#include "app/tube_check/tube_checks.h"
#include "app/tube_check/tube_summary.h"
#include "support/canonical_tube_file.h"

namespace {

void require_no_controls(const std::string& text, const char* what) {
  for (char c : text)
    if ((static_cast<unsigned char>(c) < 0x20 && c != '\n') || c == 0x7F) {
      std::fprintf(stderr, "%s holds the control code %d\n", what, c);
      std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  kestrin::TubeFileReading reading;
  try {
    reading = kestrin::read_tube_file(bytes);
  } catch (const kestrin::MalformedTubeFile& m) {
    if (m.place.line < 1 || m.place.line > kestrin::kTubeFileLines + 1 || m.place.field < 1)
      std::abort();
    return 0;
  }
  std::string written = kestrin::testing::canonical_tube_file(reading.tube);
  bool hand_edited = false;
  for (const kestrin::FileWarning& w : reading.warnings)
    hand_edited = hand_edited || w.text.find("edited by hand") != std::string::npos ||
                  w.place.line == kestrin::kTubeFileLines + 1;  // a DOS end-of-file mark
  if (!hand_edited && written != bytes) {
    std::fprintf(stderr, "a file without hand edits is written back differently\n");
    std::abort();
  }
  kestrin::TubeFileReading again = kestrin::read_tube_file(written);
  if (kestrin::testing::canonical_tube_file(again.tube) != written) {
    std::fprintf(stderr, "the written file does not read back to the same bytes\n");
    std::abort();
  }
  std::vector<kestrin::FileWarning> warnings = kestrin::check_tube(reading.tube);
  for (kestrin::FileWarning& w : kestrin::check_physics(reading.tube)) {
    if (w.point < 0 || w.point > kestrin::kEveryPoint) std::abort();
    warnings.push_back(std::move(w));
  }
  require_no_controls(kestrin::tube_summary(reading.tube), "the summary");
  require_no_controls(kestrin::tube_plot_svg(reading.tube, warnings), "the SVG");
  kestrin::FittedModel model = kestrin::fit_tube_model(kestrin::points_of(reading.tube));
  require_no_controls(kestrin::model_summary(model), "the model");
  if (model.valid) {
    require_no_controls(
        kestrin::spice_subcircuit(kestrin::spice_model_of(model, reading.tube, "fuzz")),
        "the subcircuit");
    require_no_controls(kestrin::plate_plot_svg({{reading.tube, warnings, "fuzz"}}, {model.plate}),
                        "the plate characteristics");
  }
  return 0;
}
