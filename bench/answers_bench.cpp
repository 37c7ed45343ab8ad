// SPDX-License-Identifier: MIT
// --answers per file (the target is 50 ms): the search in the process for
// the worked example and for random tubes (the slowest file is reported
// too), and the whole program started on the worked example.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "../tests/support/random_tube.h"
#include "../tests/support/tube_example.h"
#include "app/answer_search/answer_search.h"
#include "app/tube/curve.h"
#include "app/tube/tube_file_text.h"
#include "console/numbers/extended.h"

namespace {

using kestrin::Extended;

std::vector<std::string> random_files(int count) {
  kestrin::testing::RandomTube tubes(2027);
  std::vector<std::string> files;
  while (static_cast<int>(files.size()) < count) {
    kestrin::TypedTube typed = kestrin::type_answer_lines<Extended>(tubes.draw());
    try {
      kestrin::compute_curve_in<Extended>(typed.record);
    } catch (const kestrin::RunError&) {
      continue;
    }
    files.push_back(kestrin::tube_file_text<Extended>(typed.record));
  }
  return files;
}

void BM_AnswersWorkedExample(benchmark::State& state) {
  const std::string file = kestrin::testing::example_file();
  for (auto _ : state) benchmark::DoNotOptimize(kestrin::recover_answers<Extended>(file));
}
BENCHMARK(BM_AnswersWorkedExample)->Unit(benchmark::kMillisecond);

// One pass over 200 random files per iteration; the time per file is the
// figure, with the slowest file (of those recovered, and of all: a file the
// search gives up on is also taken apart line by line) and how many were
// recovered.
void BM_AnswersRandomTubes(benchmark::State& state) {
  static const std::vector<std::string> files = random_files(200);
  double slowest = 0, slowest_recovered = 0;
  int recovered = 0;
  for (auto _ : state) {
    recovered = 0;
    for (const std::string& file : files) {
      const auto start = std::chrono::steady_clock::now();
      kestrin::Recovery r = kestrin::recover_answers<Extended>(file);
      const double ms =
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
              .count();
      slowest = std::max(slowest, ms);
      if (r.lost_lines.empty()) slowest_recovered = std::max(slowest_recovered, ms);
      recovered += r.lost_lines.empty() ? 1 : 0;
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(files.size()));
  state.counters["ms_per_file"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * static_cast<double>(files.size()),
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert, benchmark::Counter::kIs1000);
  state.counters["slowest_ms"] = slowest;
  state.counters["slowest_recovered_ms"] = slowest_recovered;
  state.counters["recovered"] = recovered;
  state.counters["files"] = static_cast<double>(files.size());
}
BENCHMARK(BM_AnswersRandomTubes)->Unit(benchmark::kMillisecond)->Iterations(1);

// The program itself: start, read, search, prove, print, exit.
void BM_AnswersProgram(benchmark::State& state) {
  char pattern[] = "/tmp/kestrin-answers-XXXXXX";
  const std::string dir = mkdtemp(pattern);
  const std::string path = dir + "/X500.TUB";
  FILE* f = std::fopen(path.c_str(), "wb");
  const std::string file = kestrin::testing::example_file();
  std::fwrite(file.data(), 1, file.size(), f);
  std::fclose(f);
  for (auto _ : state) {
    const pid_t pid = fork();
    if (pid == 0) {
      if (std::freopen("/dev/null", "w", stdout) == nullptr) _exit(127);
      execl(KESTRIN_BINARY, KESTRIN_BINARY, "--answers", path.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError("--answers failed");
  }
  std::remove(path.c_str());
  rmdir(dir.c_str());
}
BENCHMARK(BM_AnswersProgram)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
