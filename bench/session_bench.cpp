// SPDX-License-Identifier: MIT
// The real program in a pseudo-terminal: CPU while it waits, bytes it sends
// to the terminal, key-to-echo latency. Figures only; nothing passes or fails.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

#include "platform/terminal/terminal_render.h"
#include "support/pty_terminal.h"
#include "support/temp_dir.h"
#include "support/tube_example.h"

namespace {

using namespace std::chrono_literals;
using kestrin::testing::PtyOptions;
using kestrin::testing::PtyTerminal;

PtyOptions kestrin_options(const std::string& directory) {
  PtyOptions options;
  options.argv = {KESTRIN_BINARY};
  options.env = {"COLORTERM=truecolor", "TERM=xterm-256color", "LC_ALL=C.UTF-8"};
  options.directory = directory;
  return options;
}

// User plus system CPU time of a process, in seconds.
double cpu_seconds(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string field;
  double ticks = 0;
  for (int i = 1; i <= 15 && stat >> field; ++i)
    if (i == 14 || i == 15) ticks += std::stod(field);
  return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

void type_answers(PtyTerminal& t, std::size_t count) {
  const auto& answers = kestrin::testing::example_answers();
  for (std::size_t i = 0; i < count; ++i) {
    t.write(answers[i] + "\r");
    t.pump(20ms);
  }
}

// CPU share of one core while the program waits 10 s for a key.
void waiting_cpu(benchmark::State& state, bool in_menu) {
  kestrin::testing::TempDir dir;
  for (auto _ : state) {
    PtyTerminal t(kestrin_options(dir.path()));
    t.wait_for_text("Enter Abbreviated");
    if (in_menu) {
      type_answers(t, 15);
      t.wait_for_text("Select Entry");
    }
    t.pump(200ms);
    double before = cpu_seconds(t.pid());
    auto start = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - start < 10s) t.pump(500ms);
    double used = cpu_seconds(t.pid()) - before;
    state.counters["cpu_percent_of_core"] = used / 10.0 * 100.0;
    state.counters["clock_ticks"] = used * static_cast<double>(sysconf(_SC_CLK_TCK));
  }
}
void BM_CpuWhileLineInputWaits(benchmark::State& state) {
  waiting_cpu(state, false);
}
void BM_CpuWhileMenuWaits(benchmark::State& state) {
  waiting_cpu(state, true);
}
BENCHMARK(BM_CpuWhileLineInputWaits)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_CpuWhileMenuWaits)->Iterations(1)->Unit(benchmark::kSecond);

// The grid the terminal now shows, read back, as the renderer would hold it.
void grid_from_screen(const kestrin::testing::VirtualTerminal& screen,
                      kestrin::platform::DisplayGrid& grid) {
  static const int palette[16][3] = {
      {0, 0, 0},     {0, 0, 170},     {0, 170, 0},    {0, 170, 170},  {170, 0, 0},   {170, 0, 170},
      {170, 85, 0},  {170, 170, 170}, {85, 85, 85},   {85, 85, 255},  {85, 255, 85}, {85, 255, 255},
      {255, 85, 85}, {255, 85, 255},  {255, 255, 85}, {255, 255, 255}};
  auto colour = [&](const kestrin::testing::CellColour& c) {
    for (int i = 0; i < 16; ++i)
      if (palette[i][0] == c.red && palette[i][1] == c.green && palette[i][2] == c.blue) return i;
    return 7;
  };
  for (int r = 0; r < 25; ++r)
    for (int c = 0; c < 80; ++c) {
      kestrin::testing::ScreenCell cell = screen.cell(r + 1, c + 1);
      grid[r][c] = {
          static_cast<std::uint8_t>(cell.code < 0 ? '?' : cell.code),
          static_cast<std::uint8_t>(colour(cell.foreground) | (colour(cell.background) & 7) << 4)};
    }
}

std::size_t full_repaint_bytes(const kestrin::testing::VirtualTerminal& screen) {
  kestrin::platform::DisplayGrid grid;
  grid_from_screen(screen, grid);
  kestrin::platform::TerminalView view;
  std::string out;
  kestrin::platform::render(view, grid, screen.cursor_row(), screen.cursor_column(),
                            kestrin::platform::CursorStyle::underline, false,
                            {25, 80, kestrin::platform::ColourMode::truecolor}, out);
  return out.size();
}

// Bytes for one typed character, for screen 1 after its clear, and for the
// whole pass typed key by key, beside a full repaint at every key.
void BM_BytesSent(benchmark::State& state) {
  kestrin::testing::TempDir dir;
  for (auto _ : state) {
    PtyTerminal t(kestrin_options(dir.path()));
    t.wait_for_text("Enter Abbreviated");
    t.pump(100ms);
    state.counters["screen1_bytes"] = static_cast<double>(t.bytes_written());
    state.counters["screen1_full_repaint"] = static_cast<double>(full_repaint_bytes(t.screen()));
    std::size_t before = t.bytes_written();
    t.write("X");
    t.wait_for_text("? X");
    t.pump(50ms);
    // The first character after a screen also sets the typing colour.
    state.counters["first_char_bytes"] = static_cast<double>(t.bytes_written() - before);
    before = t.bytes_written();
    t.write("Y");
    t.wait_for_text("? XY");
    t.pump(50ms);
    state.counters["one_char_bytes"] = static_cast<double>(t.bytes_written() - before);
    t.write("\x7f\x7f");
    t.pump(50ms);

    std::size_t keys = 0, repaint = 0;
    for (const std::string& answer : kestrin::testing::example_answers())
      for (char key : answer + "\r") {
        t.write(std::string(1, key));
        t.pump(15ms);
        ++keys;
        repaint += full_repaint_bytes(t.screen());
      }
    t.wait_for_text("Select Entry");
    state.counters["pass_keys"] = static_cast<double>(keys);
    state.counters["pass_bytes"] = static_cast<double>(t.bytes_written());
    state.counters["pass_full_repaint_every_key"] = static_cast<double>(repaint);
  }
}
BENCHMARK(BM_BytesSent)->Iterations(1)->Unit(benchmark::kSecond);

// Key to echo: the program, beside a raw-mode echo of the same pseudo-terminal.
void latency(benchmark::State& state, PtyOptions options, const char* ready) {
  PtyTerminal t(options);
  t.wait_for_text(ready);
  t.pump(100ms);
  std::vector<double> samples = kestrin::testing::measure_echo_latency(t, "a", "a", 200);
  std::size_t i = 0;
  for (auto _ : state) {
    state.SetIterationTime(samples[i % samples.size()] / 1e6);
    ++i;
  }
}
void BM_EchoLatencyKestrin(benchmark::State& state) {
  kestrin::testing::TempDir dir;
  latency(state, kestrin_options(dir.path()), "Enter Abbreviated");
}
void BM_EchoLatencyRawEcho(benchmark::State& state) {
  PtyOptions options;
  options.argv = {"/bin/sh", "-c", "stty raw -echo; echo ready; exec cat"};
  latency(state, options, "ready");
}
// Both side by side, a sample of each in turn, so that the load of the
// machine falls on both alike: the medians and their ratio.
void BM_EchoLatencyBesideRawEcho(benchmark::State& state) {
  kestrin::testing::TempDir dir;
  PtyTerminal ours(kestrin_options(dir.path()));
  PtyOptions raw;
  raw.argv = {"/bin/sh", "-c", "stty raw -echo; echo ready; exec cat"};
  PtyTerminal theirs(raw);
  ours.wait_for_text("Enter Abbreviated");
  theirs.wait_for_text("ready");
  ours.pump(100ms);
  std::vector<double> a, b;
  for (auto _ : state) {
    const char* keys[] = {"a", "b", "c"};
    const char* key = keys[a.size() % 3];
    std::vector<double> one = kestrin::testing::measure_echo_latency(ours, key, key, 1);
    std::vector<double> other = kestrin::testing::measure_echo_latency(theirs, key, key, 1);
    if (one.empty() || other.empty()) {
      state.SkipWithError("no echo");
      return;
    }
    a.push_back(one[0]);
    b.push_back(other[0]);
    state.SetIterationTime(one[0] / 1e6);
  }
  std::sort(a.begin(), a.end());
  std::sort(b.begin(), b.end());
  state.counters["kestrin_median_us"] = a[a.size() / 2];
  state.counters["raw_echo_median_us"] = b[b.size() / 2];
  state.counters["ratio"] = a[a.size() / 2] / b[b.size() / 2];
}
BENCHMARK(BM_EchoLatencyBesideRawEcho)->UseManualTime()->Iterations(200);  // a line holds 255

BENCHMARK(BM_EchoLatencyKestrin)->UseManualTime()->Iterations(200)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EchoLatencyRawEcho)->UseManualTime()->Iterations(200)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
