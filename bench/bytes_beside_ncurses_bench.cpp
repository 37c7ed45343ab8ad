// SPDX-License-Identifier: MIT
// Bytes sent to the terminal for the worked example typed key by key, by the
// program and by a careful ncurses program drawing the same screens from the
// same keys (bench/ncurses_entry), both in an 80x25 pseudo-terminal with
// TERM=xterm-256color, LC_ALL=C.UTF-8 and no COLORTERM; "truecolor" is the
// program with COLORTERM=truecolor beside the same ncurses program. Each key
// is answered before the next: the screens recorded for the replay test say
// when. Figures only; nothing passes or fails.
#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <string>
#include <vector>

#include "support/process.h"
#include "support/pty_terminal.h"
#include "support/screen_snapshot.h"
#include "support/temp_dir.h"
#include "support/tube_example.h"

namespace kestrin::testing {
namespace {

using namespace std::chrono_literals;

std::vector<ScreenSnapshot> recorded(const std::string& form) {
  std::ifstream in(std::string(KESTRIN_FIXTURES) + "/worked_example_screens.txt");
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  std::vector<std::string> labels;
  std::vector<ScreenSnapshot> screens;
  for (std::size_t at = 0; at < lines.size(); ++at)
    if (lines[at] == "form " + form) {
      ++at;
      read_screens(lines, at, 25, 80, labels, screens);
      break;
    }
  return screens;
}

struct Pass {
  std::vector<std::size_t> bytes_after;  // [0]: the first drawing; [k]: after key k
  int screens_differing = 0;
  bool complete = false;
};

// The worked example, then S (save) and E (end).
const std::string kKeys = example_script("\r") + "SE";

Pass type_the_example(const std::vector<std::string>& argv, std::vector<std::string> env,
                      const std::vector<ScreenSnapshot>& screens) {
  Pass pass;
  if (screens.size() != kKeys.size() + 1) return pass;
  TempDir dir;
  PtyOptions options;
  options.argv = argv;
  env.push_back("TERM=xterm-256color");
  env.push_back("LC_ALL=C.UTF-8");
  options.env = env;
  options.directory = dir.path();
  PtyTerminal t(options);
  auto answered = [&](std::size_t k) {
    bool same = t.wait_until(
        [&] { return screen_difference(screens[k], snapshot(t.screen())).empty(); }, 3000ms);
    if (!same) {
      ++pass.screens_differing;
      while (t.pump(200ms)) {
      }
    }
    pass.bytes_after.push_back(t.bytes_written());
  };
  answered(0);
  for (std::size_t k = 1; k <= kKeys.size(); ++k) {
    t.write(std::string(1, kKeys[k - 1]));
    if (k == kKeys.size()) {
      pass.complete = t.wait_for_exit();
      pass.bytes_after.push_back(t.bytes_written());
    } else {
      answered(k);
    }
  }
  return pass;
}

std::size_t key_bytes(const Pass& pass, std::size_t key) {
  return pass.bytes_after[key] - pass.bytes_after[key - 1];
}

void BM_BytesBesideNcurses(benchmark::State& state) {
#ifndef KESTRIN_NCURSES_ENTRY
  state.SkipWithError("built without ncursesw: no program to compare with");
#else
  bool truecolor = state.range(0) != 0;
  std::vector<std::string> kestrin_env;
  if (truecolor) kestrin_env.push_back("COLORTERM=truecolor");
  for (auto _ : state) {
    Pass ours = type_the_example({KESTRIN_BINARY}, kestrin_env,
                                 recorded(truecolor ? "truecolor" : "ansi16"));
    Pass theirs = type_the_example({KESTRIN_NCURSES_ENTRY}, {}, recorded("ansi16"));
    if (!ours.complete || !theirs.complete) {
      state.SkipWithError("a program did not get through the example");
      return;
    }
    double total_ours = static_cast<double>(ours.bytes_after.back());
    double total_theirs = static_cast<double>(theirs.bytes_after.back());
    state.counters["keys"] = static_cast<double>(kKeys.size());
    state.counters["kestrin_bytes"] = total_ours;
    state.counters["ncurses_bytes"] = total_theirs;
    state.counters["ratio"] = total_ours / total_theirs;
    // The first drawing: everything up to screen 1 waiting for its first key
    // (ncurses' alternate-screen switch included).
    state.counters["first_kestrin"] = static_cast<double>(ours.bytes_after[0]);
    state.counters["first_ncurses"] = static_cast<double>(theirs.bytes_after[0]);
    // Key 2, the "5" of X500: typed at the end of the line in the colour in force.
    state.counters["char_kestrin"] = static_cast<double>(key_bytes(ours, 2));
    state.counters["char_ncurses"] = static_cast<double>(key_bytes(theirs, 2));
    // Key 9, Enter after AIR: screen 1 cleared and screen 2 drawn.
    state.counters["clear_kestrin"] = static_cast<double>(key_bytes(ours, 9));
    state.counters["clear_ncurses"] = static_cast<double>(key_bytes(theirs, 9));
    // Key 229, the last Enter: cleared again and the menu drawn.
    state.counters["menu_kestrin"] = static_cast<double>(key_bytes(ours, 229));
    state.counters["menu_ncurses"] = static_cast<double>(key_bytes(theirs, 229));
    state.counters["ncurses_screens_differing"] = theirs.screens_differing;
    state.counters["kestrin_screens_differing"] = ours.screens_differing;
  }
#endif
}
BENCHMARK(BM_BytesBesideNcurses)
    ->ArgName("truecolor")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

}  // namespace
}  // namespace kestrin::testing

BENCHMARK_MAIN();
