// SPDX-License-Identifier: MIT
// Figures for the terminal: bytes the renderer sends, and the key-to-echo
// latency through a pseudo-terminal. No pass or fail.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <string>

#include "platform/keyboard/keyboard.h"
#include "platform/terminal/terminal.h"
#include "platform/terminal/terminal_render.h"
#include "support/pty_terminal.h"

namespace kestrin::platform {
namespace {

// Times render on hand-built 25 by 80 grids, then times single keys through a child process on a
// pseudo-terminal. In the render half, a TerminalView carries what was last drawn from one call to
// the next, so the view a benchmark starts from decides what it measures. In the echo half, this
// same executable can serve as the child: an environment variable makes main run the echo loop
// instead of the benchmarks. The parent sends a key only after the child's "ready" has appeared.
void fill(DisplayGrid& grid, std::uint8_t code, std::uint8_t attribute) {
  for (auto& row : grid)
    for (DisplayCell& cell : row) cell = {code, attribute};
}

// A data-entry screen: a frame and labelled rows of text.
void form(DisplayGrid& grid) {
  // Goes first, since the text and the bottom bar cover only part of the grid.
  fill(grid, ' ', 0x17);
  for (int r = 0; r < 24; ++r) {
    // The number runs from 100 to 491, so every row holds 37 characters, in cells 2 to 38.
    std::string text = "Plate voltage, low (V) ........ ? " + std::to_string(100 + 17 * r);
    for (std::size_t c = 0; c < text.size(); ++c)
      grid[r][c + 2] = {static_cast<std::uint8_t>(text[c]),
                        static_cast<std::uint8_t>(r % 3 ? 0x1F : 0x1E)};
  }
  for (int c = 0; c < 80; ++c) grid[24][c] = {205, 0x3B};
}

// The benchmark argument picks the colours: 0 gives ansi16, 1 gives truecolor. The size must match
// the grid.
RenderTarget target(benchmark::State& state) {
  return {25, 80, state.range(0) ? ColourMode::truecolor : ColourMode::ansi16};
}

void BM_TypeOneCharacter(benchmark::State& state) {
  DisplayGrid grid;
  form(grid);
  TerminalView view;
  std::string out;
  // Draws the whole form before timing starts, so that the loop measures a change of one cell.
  render(view, grid, 5, 38, CursorStyle::underline, false, target(state), out);
  std::size_t bytes = 0;
  int column = 38;
  unsigned typed = 0;
  for (auto _ : state) {
    // A column comes round again after 33 keys (38 to 70), and 33 % 26 is 7, so its letter is
    // always a different one and the cell really changes.
    grid[4][column - 1] = {static_cast<std::uint8_t>('a' + typed++ % 26), 0x1F};
    ++column;
    if (column > 70) column = 38;
    out.clear();
    render(view, grid, 5, column, CursorStyle::underline, false, target(state), out);
    // Overwritten on each pass: the counter reports the last update, not a mean.
    bytes = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_TypeOneCharacter)->ArgName("truecolor")->Arg(0)->Arg(1);

void BM_ScreenAfterClear(benchmark::State& state) {
  DisplayGrid shown, cleared;
  form(shown);
  fill(cleared, ' ', 0x11);
  TerminalView base;
  std::string out;
  render(base, shown, 1, 1, CursorStyle::hidden, false, target(state), out);
  for (auto _ : state) {
    // Each pass starts from a copy of the view that holds the form. With one view kept throughout,
    // the second pass would find the cleared screen already drawn.
    TerminalView view = base;
    out.clear();
    render(view, cleared, 1, 1, CursorStyle::hidden, false, target(state), out);
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bytes"] = static_cast<double>(out.size());
}
BENCHMARK(BM_ScreenAfterClear)->ArgName("truecolor")->Arg(0)->Arg(1);

void BM_NewFormAfterClear(benchmark::State& state) {
  DisplayGrid cleared, next;
  fill(cleared, ' ', 0x11);
  form(next);
  TerminalView base;
  std::string out;
  render(base, cleared, 1, 1, CursorStyle::hidden, false, target(state), out);
  for (auto _ : state) {
    TerminalView view = base;
    out.clear();
    render(view, next, 1, 1, CursorStyle::hidden, false, target(state), out);
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bytes"] = static_cast<double>(out.size());
}
BENCHMARK(BM_NewFormAfterClear)->ArgName("truecolor")->Arg(0)->Arg(1);

void BM_FullRepaint(benchmark::State& state) {
  DisplayGrid grid;
  form(grid);
  std::string out;
  for (auto _ : state) {
    // A new view each time, with no earlier drawing to compare against.
    TerminalView view;
    out.clear();
    render(view, grid, 1, 1, CursorStyle::hidden, false, target(state), out);
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bytes"] = static_cast<double>(out.size());
}
BENCHMARK(BM_FullRepaint)->ArgName("truecolor")->Arg(0)->Arg(1);

// ---------------------------------------------------------------------------
// Key-to-echo latency

std::string self_path() {
  char path[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  // readlink adds no terminating zero, so the length comes from its result; failure gives an empty
  // string.
  return n > 0 ? std::string(path, static_cast<std::size_t>(n)) : std::string();
}

void echo_latency(benchmark::State& state, testing::PtyOptions options, const char* ready) {
  testing::PtyTerminal terminal(options);
  if (!terminal.wait_for_text(ready)) {
    state.SkipWithError("the echo program did not start");
    return;
  }
  std::vector<double> all;
  for (auto _ : state) {
    // Keys in turn, three of them against 80 columns: a cell typed over with
    // the same character sends nothing.
    const char* keys[] = {"x", "y", "z"};
    // Sample 0 puts x in column 1; sample 80, back in that column, puts z, as 80 % 3 is 2.
    const char* key = keys[all.size() % 3];
    std::vector<double> one = testing::measure_echo_latency(terminal, key, key, 1);
    if (one.empty()) {
      state.SkipWithError("no echo");
      return;
    }
    // Samples are in microseconds and manual time is in seconds: 250 becomes 0.00025.
    state.SetIterationTime(one[0] / 1e6);
    all.push_back(one[0]);
  }
  std::sort(all.begin(), all.end());
  // Needs at least one sample. With 500, the sorted indexes are 250 here and 495 for p99.
  state.counters["median_us"] = all[all.size() / 2];
  state.counters["p99_us"] = all[all.size() * 99 / 100];
}

// A minimal raw-mode echo: the floor the pseudo-terminal itself sets.
void BM_EchoLatencyRawCat(benchmark::State& state) {
  testing::PtyOptions options;
  options.argv = {"/bin/sh", "-c", "stty raw -echo; echo ready; exec cat"};
  echo_latency(state, options, "ready");
}
BENCHMARK(BM_EchoLatencyRawCat)->UseManualTime()->Iterations(500);

// The same through this platform: keyboard_read, the grid, terminal_present.
void BM_EchoLatencyPlatform(benchmark::State& state) {
  testing::PtyOptions options;
  options.argv = {self_path()};
  options.env = {"KESTRIN_ECHO_CHILD=1", "TERM=xterm-256color", "LC_ALL=C.UTF-8"};
  echo_latency(state, options, "ready");
}
BENCHMARK(BM_EchoLatencyPlatform)->UseManualTime()->Iterations(500);

}  // namespace

// The echo program of the platform benchmark: each key typed is drawn at the
// cursor, which moves on along the row.
int echo_child() {
  static DisplayGrid grid;
  fill(grid, ' ', 0x17);
  const char ready[] = "ready";
  for (int c = 0; c < 5; ++c) grid[0][c] = {static_cast<std::uint8_t>(ready[c]), 0x1F};
  TerminalStart start = terminal_start();
  (void)start;
  int column = 1;
  // Shows "ready" on row 1, which the parent waits for; keys are drawn on row 2 and leave it
  // intact.
  terminal_present(grid, 2, column, CursorStyle::underline);
  for (;;) {
    std::optional<PcKey> key = keyboard_read(true);
    // No key does not by itself end the loop: unless the keyboard is gone, the grid is presented
    // again and reading goes on.
    if (!key) {
      if (keyboard_gone()) break;
      terminal_present(grid, 2, column, CursorStyle::underline);
      continue;
    }
    // Ends the program by hand; the benchmark's keys are x, y and z.
    if (key->character == 'q') break;
    grid[1][column - 1] = {key->character, 0x1F};
    // Wraps within the row: 79 gives 80, and 80 gives 1.
    column = column % 80 + 1;
    terminal_present(grid, 2, column, CursorStyle::underline);
  }
  // Both ways out of the loop pass through here, so the terminal is restored before the process
  // ends.
  terminal_restore(3, 1);
  return 0;
}

}  // namespace kestrin::platform

int main(int argc, char** argv) {
  // Tested before the benchmark library starts; otherwise the child would run the benchmarks
  // itself and start children of its own.
  if (std::getenv("KESTRIN_ECHO_CHILD") != nullptr) return kestrin::platform::echo_child();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
