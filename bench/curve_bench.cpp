// SPDX-License-Identifier: MIT
// Time per compute_curve over the worked example and over random tubes,
// with each extended backend in the same run.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "app/tube/curve.h"
#include "console/numbers/extended.h"
#include "support/tube_example.h"
#if KESTRIN_EXTENDED_IS_X87
#include "console/numbers/x87_extended.h"
#endif

namespace {

using kestrin::TubeRecord;

TubeRecord worked_example() {
  return kestrin::testing::example_record();
}

// Tubes with rising plate currents (no division by zero) and values of
// every magnitude a user types.
const std::vector<TubeRecord>& random_tubes() {
  // Built once, on the first call, and shared by reference afterwards. The fixed seed means each
  // backend timed in a run works through the same 256 tubes.
  static const std::vector<TubeRecord> tubes = [] {
    std::mt19937_64 random(7);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    std::vector<TubeRecord> v;
    // The count has to stay 256, because CurveRandomTubes wraps its index with the mask 255.
    for (int t = 0; t < 256; ++t) {
      TubeRecord r{};
      r.plate_voltage_low = 100 + 4000 * unit(random);
      // The high voltage is drawn at least 100 above the low one, so the two never coincide.
      r.plate_voltage_high = r.plate_voltage_low + 100 + 4000 * unit(random);
      float ib = 0.001f * unit(random);
      for (int i = 0; i < kestrin::kPoints; ++i) {
        // Each point adds at least 0.001 to the running current, so no two neighbouring points are
        // equal.
        ib += 0.001f + unit(random);
        r.plate_current[i] = ib;
        r.grid_voltage_low[i] = 100 * unit(random) - 50;
        r.grid_voltage_high[i] = 100 * unit(random) - 50;
        r.grid_current_low[i] = unit(random);
        r.grid_current_high[i] = unit(random);
      }
      v.push_back(r);
    }
    return v;
  }();
  return tubes;
}

template <class E>
void CurveWorkedExample(benchmark::State& state) {
  const TubeRecord example = worked_example();
  for (auto _ : state) {
    // A fresh copy for each pass, so the computation starts from the same input whatever it writes
    // into the record. The copy is part of the measured time.
    TubeRecord r = example;
    kestrin::compute_curve_in<E>(r);
    benchmark::DoNotOptimize(r);
  }
}

template <class E>
void CurveRandomTubes(benchmark::State& state) {
  const std::vector<TubeRecord>& tubes = random_tubes();
  std::size_t i = 0;
  for (auto _ : state) {
    // The mask wraps the index without a division: pass 255 takes the last tube and pass 256 takes
    // tube 0 again.
    TubeRecord r = tubes[i++ & 255];
    kestrin::compute_curve_in<E>(r);
    benchmark::DoNotOptimize(r);
  }
}

#if KESTRIN_EXTENDED_IS_X87
BENCHMARK_TEMPLATE(CurveWorkedExample, kestrin::X87Extended);
#endif
BENCHMARK_TEMPLATE(CurveWorkedExample, kestrin::SoftExtended);
#if KESTRIN_EXTENDED_IS_X87
BENCHMARK_TEMPLATE(CurveRandomTubes, kestrin::X87Extended);
#endif
BENCHMARK_TEMPLATE(CurveRandomTubes, kestrin::SoftExtended);

}  // namespace

BENCHMARK_MAIN();
