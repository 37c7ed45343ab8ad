// SPDX-License-Identifier: MIT
// Cost of the screen's two hot paths: printing a full row (block write, line
// end with scrolling) and taking a burst of typed-ahead keys into one line.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "console/input/line_editor.h"
#include "console/screen/display.h"
#include "console/screen/print.h"
#include "console/screen/start_up.h"
#include "platform/keyboard/keyboard.h"

namespace {

using namespace kestrin;

void start_screen() {
  init_console();
  text_screen.input_redirected = false;
  text_screen.output_redirected = false;
  clear_screen();
}

void BM_PrintLineScrolling(benchmark::State& state) {
  start_screen();
  std::string text(static_cast<std::size_t>(state.range(0)), 'x');
  locate(24, 1);
  for (auto _ : state) {
    print_line(text);
    benchmark::DoNotOptimize(text_screen.grid[23][0]);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_PrintLineScrolling)->Arg(20)->Arg(80)->Arg(200);

// A burst of 255 keys and Enter, as a paste or redirected input would give.
void BM_EditLineBurst(benchmark::State& state) {
  start_screen();
  std::string keys(255, 'k');
  keys += '\r';
  for (auto _ : state) {
    state.PauseTiming();
    locate(10, 3);
    platform::keyboard_feed({reinterpret_cast<const std::uint8_t*>(keys.data()), keys.size()});
    state.ResumeTiming();
    benchmark::DoNotOptimize(edit_line());
  }
  state.SetItemsProcessed(state.iterations() * 256);
}
BENCHMARK(BM_EditLineBurst);

}  // namespace

BENCHMARK_MAIN();
