// SPDX-License-Identifier: MIT
// 1000 tubes entered and saved through redirected streams, beside a plain
// loop that makes the same 1000 files with the same safe-replace steps
// (temporary file, write, fsync, rename). The ratio is the figure. The
// program also keeps each save's typed answers (in a state directory of the
// run's own), which the plain loop does not.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/tube_example.h"

namespace {

// Times two ways of producing kTubes files: the real program fed a long keystroke script, and a
// direct loop that writes the expected content itself. Each iteration gets a new directory, whose
// removal is kept out of the timing. For the program, the measured time also covers writing the
// input file and starting the process.
constexpr int kTubes = 1000;

std::string make_dir() {
  char pattern[] = "/tmp/kestrin-bench-XXXXXX";
  // The pointer leads into the local array, so the string copy has to be made before returning.
  return mkdtemp(pattern);
}

std::string tube_name(int i) {
  char name[16];
  std::snprintf(name, sizeof name, "T%d", i);
  return name;
}

std::string script() {
  std::string s;
  for (int i = 0; i < kTubes; ++i) {
    s += tube_name(i);
    // Dropping four characters keeps the line end after the name, so T0 is entered in place of
    // X500.
    s += kestrin::testing::example_script("\n").substr(4);  // after "X500"
    s += i + 1 < kTubes ? "SN" : "SE";
  }
  return s;
}

void run_kestrin(const std::string& dir, const std::string& input) {
  std::string in_path = dir + "/input";
  FILE* f = std::fopen(in_path.c_str(), "wb");
  std::fwrite(input.data(), 1, input.size(), f);
  std::fclose(f);
  pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(126);
    // The typed answers of every save are kept too: in the run's own place.
    setenv("XDG_STATE_HOME", (dir + "/state").c_str(), 1);
    int in = open(in_path.c_str(), O_RDONLY);
    int out = open("/dev/null", O_WRONLY);
    dup2(in, 0);
    dup2(out, 1);
    execl(KESTRIN_BINARY, KESTRIN_BINARY, static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
}

// The same files, made directly.
void write_files(const std::string& dir) {
  std::string content = kestrin::testing::example_file();
  for (int i = 0; i < kTubes; ++i) {
    std::string target = dir + "/" + tube_name(i) + ".TUB";
    std::string temporary = target + ".tmp";
    int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
    if (write(fd, content.data(), content.size()) < 0) std::abort();
    // Flushing before the rename keeps the final name from appearing ahead of the data on disk.
    fsync(fd);
    close(fd);
    std::rename(temporary.c_str(), target.c_str());
  }
}

void BM_Kestrin1000Tubes(benchmark::State& state) {
  std::string input = script();
  for (auto _ : state) {
    std::string dir = make_dir();
    run_kestrin(dir, input);
    state.PauseTiming();
    std::filesystem::remove_all(dir);
    state.ResumeTiming();
  }
}
// Wall time is used because the work happens in a child process, outside this process's own CPU
// time.
BENCHMARK(BM_Kestrin1000Tubes)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_Direct1000Files(benchmark::State& state) {
  for (auto _ : state) {
    std::string dir = make_dir();
    write_files(dir);
    state.PauseTiming();
    std::filesystem::remove_all(dir);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_Direct1000Files)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
