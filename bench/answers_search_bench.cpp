// SPDX-License-Identifier: MIT
// The answers search over many files the program wrote: the plausible tubes
// of the property test and the awkward kinds of tests/support/hard_tube.h.
// Each file is given to the real program (`--answers`) in a process of its
// own, so the figures are those of one run: user CPU time (one thread) and
// peak memory, process start included. A run over the CPU cap is stopped
// and counted as a miss. Prints per kind the recovered count, p50, p99 and
// the slowest time, the largest peak memory, and every miss with its kind
// and the answers that were typed. Hand-edited files (two segment lines
// swapped, a digit changed) count as decided when refused as no typed values
// give them (or given back), not when the search gives up.
//
//   answers_search_bench [--plausible N] [--hard N] [--jobs N] [--cap-s S] [--seed S]
//                        [--binary PROGRAM]   (another build of the program)
//                        [--keep-misses DIR]  (each missed file written there)
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "../tests/support/hard_tube.h"
#include "../tests/support/random_tube.h"
#include "app/tube/answer_lines.h"
#include "app/tube/curve.h"
#include "app/tube/tube_file_text.h"
#include "console/numbers/extended.h"

namespace {

using kestrin::AnswerLines;
using kestrin::Extended;

struct Sample {
  std::string kind;
  AnswerLines typed;
  std::string file;
  bool edited = false;  // by hand: decided when refused as no typed values, or given back
};

// A file the program wrote, edited as by hand: two neighbouring segment
// lines swapped and one digit of a table value changed.
std::string hand_edited(const std::string& file, std::mt19937& random) {
  std::vector<std::string> lines;
  for (std::size_t from = 0, end; (end = file.find("\r\n", from)) != std::string::npos;
       from = end + 2)
    lines.push_back(file.substr(from, end - from));
  const auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<>(lo, hi)(random); };
  const auto a = static_cast<std::size_t>(pick(5, 10));
  std::swap(lines[a], lines[a + 1]);
  std::string& line = lines[static_cast<std::size_t>(pick(5, 11))];
  std::size_t at = line.find(',', line.find(',') + 1);  // past the two plate currents
  std::vector<std::size_t> digits;
  for (; at < line.size(); ++at)
    if (line[at] >= '0' && line[at] <= '9') digits.push_back(at);
  if (!digits.empty()) {
    char& d = line[digits[static_cast<std::size_t>(pick(0, static_cast<int>(digits.size()) - 1))]];
    d = static_cast<char>('0' + (d - '0' + 1) % 10);
  }
  std::string out;
  for (const std::string& l : lines) out.append(l).append("\r\n");
  return out;
}

struct Outcome {
  double user_ms = 0;
  long peak_kib = 0;
  bool recovered = false;
  std::string said;  // the first line on standard error, or how the run ended
};

std::string file_of(const AnswerLines& lines) {
  kestrin::TypedTube typed = kestrin::type_answer_lines<Extended>(lines);
  if (typed.refused_line != 0) return "";
  try {
    kestrin::compute_curve_in<Extended>(typed.record);
  } catch (const kestrin::RunError&) {
    return "";
  }
  return kestrin::tube_file_text<Extended>(typed.record);
}

std::string read_all(int fd) {
  std::string out;
  char buffer[4096];
  for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;)
    out.append(buffer, static_cast<std::size_t>(n));
  return out;
}

struct Running {
  pid_t pid;
  std::size_t index;
  std::string out_path, err_path;
};

const char* binary = KESTRIN_BINARY;
std::string keep_misses;

Running start(const std::string& dir, std::size_t index, const std::string& file, int cap_s) {
  const std::string base = dir + "/f" + std::to_string(index);
  const std::string tub = base + ".TUB";
  FILE* f = std::fopen(tub.c_str(), "wb");
  std::fwrite(file.data(), 1, file.size(), f);
  std::fclose(f);
  Running r{0, index, base + ".out", base + ".err"};
  r.pid = fork();
  if (r.pid == 0) {
    const rlimit cpu{static_cast<rlim_t>(cap_s), static_cast<rlim_t>(cap_s) + 1};
    setrlimit(RLIMIT_CPU, &cpu);
    const int out = open(r.out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = open(r.err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(out, 1);
    dup2(err, 2);
    execl(binary, binary, "--answers", tub.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  return r;
}

Outcome finish(const Running& r, int status, const rusage& usage, const Sample& sample) {
  Outcome o;
  o.user_ms = static_cast<double>(usage.ru_utime.tv_sec) * 1e3 +
              static_cast<double>(usage.ru_utime.tv_usec) / 1e3;
  o.peak_kib = usage.ru_maxrss;
  const int out = open(r.out_path.c_str(), O_RDONLY);
  const std::string printed = read_all(out);
  close(out);
  const int err = open(r.err_path.c_str(), O_RDONLY);
  const std::string said = read_all(err);
  close(err);
  o.said = said.substr(0, said.find('\n'));
  if (WIFSIGNALED(status)) {
    o.said = WTERMSIG(status) == SIGXCPU ? "stopped at the CPU cap" : strsignal(WTERMSIG(status));
  } else if (sample.edited && WEXITSTATUS(status) == 1) {
    o.recovered = said.find("no typed values give") != std::string::npos;
  } else if (WEXITSTATUS(status) == 0) {
    // The printed answers must type back to the very file.
    AnswerLines lines;
    std::size_t from = 0;
    for (std::string& line : lines) {
      const std::size_t end = printed.find('\n', from);
      if (end == std::string::npos) break;
      line = printed.substr(from, end - from);
      from = end + 1;
    }
    o.recovered = file_of(lines) == sample.file;
    if (!o.recovered) o.said = "printed answers that give another file";
  }
  std::remove(r.out_path.c_str());
  std::remove(r.err_path.c_str());
  const std::string tub = r.out_path.substr(0, r.out_path.size() - 4) + ".TUB";
  std::remove(tub.c_str());
  return o;
}

double percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const auto at = static_cast<std::size_t>(p * static_cast<double>(v.size() - 1) + 0.5);
  return v[std::min(at, v.size() - 1)];
}

}  // namespace

int main(int argc, char** argv) {
  int plausible = 2000, hard = 300, jobs = 1, cap_s = 20;
  std::uint32_t seed = 28;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string flag = argv[i];
    if (flag == "--binary") binary = argv[i + 1];
    if (flag == "--keep-misses") keep_misses = argv[i + 1];
    const int value = std::atoi(argv[i + 1]);
    if (flag == "--plausible") plausible = value;
    if (flag == "--hard") hard = value;
    if (flag == "--jobs") jobs = std::max(1, value);
    if (flag == "--cap-s") cap_s = std::max(1, value);
    if (flag == "--seed") seed = static_cast<std::uint32_t>(value);
  }
  std::vector<Sample> samples;
  kestrin::testing::RandomTube tubes(seed);
  while (static_cast<int>(samples.size()) < plausible) {
    Sample s{"plausible", tubes.draw(), ""};
    s.file = file_of(s.typed);
    if (!s.file.empty()) samples.push_back(std::move(s));
  }
  kestrin::testing::HardTube awkward(seed);
  for (kestrin::testing::HardKind kind : kestrin::testing::kHardKinds) {
    for (int n = 0; n < hard;) {
      Sample s{kestrin::testing::hard_kind_name(kind), awkward.draw(kind), ""};
      s.file = file_of(s.typed);
      if (s.file.empty()) continue;  // the computation stops: nothing is saved
      samples.push_back(std::move(s));
      ++n;
    }
  }

  kestrin::testing::RandomTube to_edit(seed + 1);
  std::mt19937 edits(seed);
  for (int n = 0; n < hard;) {
    Sample s{"hand-edited", to_edit.draw(), "", true};
    const std::string written = file_of(s.typed);
    if (written.empty()) continue;
    s.file = hand_edited(written, edits);
    samples.push_back(std::move(s));
    ++n;
  }

  char pattern[] = "/tmp/kestrin-search-bench-XXXXXX";
  const std::string dir = mkdtemp(pattern);
  std::vector<Outcome> outcomes(samples.size());
  std::vector<Running> running;
  std::size_t next = 0;
  while (next < samples.size() || !running.empty()) {
    while (next < samples.size() && static_cast<int>(running.size()) < jobs) {
      running.push_back(start(dir, next, samples[next].file, cap_s));
      ++next;
    }
    int status = 0;
    rusage usage{};
    const pid_t done = wait4(-1, &status, 0, &usage);
    const auto it = std::find_if(running.begin(), running.end(),
                                 [&](const Running& r) { return r.pid == done; });
    if (it == running.end()) continue;
    outcomes[it->index] = finish(*it, status, usage, samples[it->index]);
    running.erase(it);
  }
  rmdir(dir.c_str());

  std::printf("%s --answers, one process per file, user CPU time; cap %d s\n", binary, cap_s);
  std::printf("%-17s %6s %9s %8s %8s %10s %10s %9s\n", "kind", "files", "recovered", "p50 ms",
              "p99 ms", "slowest ms", "recov. max", "peak KiB");
  std::map<std::string, std::vector<std::size_t>> by_kind;
  std::vector<std::string> order;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    if (by_kind.find(samples[i].kind) == by_kind.end()) order.push_back(samples[i].kind);
    by_kind[samples[i].kind].push_back(i);
  }
  order.push_back("all");
  for (std::size_t i = 0; i < samples.size(); ++i) by_kind["all"].push_back(i);
  int misses = 0;
  for (const std::string& kind : order) {
    std::vector<double> times, recovered_times;
    long peak = 0;
    int recovered = 0;
    for (std::size_t i : by_kind[kind]) {
      const Outcome& o = outcomes[i];
      times.push_back(o.user_ms);
      if (o.recovered) recovered_times.push_back(o.user_ms);
      peak = std::max(peak, o.peak_kib);
      recovered += o.recovered ? 1 : 0;
    }
    std::printf("%-17s %6zu %9d %8.1f %8.1f %10.1f %10.1f %9ld\n", kind.c_str(), times.size(),
                recovered, percentile(times, 0.5), percentile(recovered_times, 0.99),
                percentile(times, 1.0), percentile(recovered_times, 1.0), peak);
  }
  for (std::size_t i = 0; i < samples.size(); ++i) {
    if (outcomes[i].recovered) continue;
    ++misses;
    std::printf("\nmiss %d (%s, %.0f ms): %s\n", misses, samples[i].kind.c_str(),
                outcomes[i].user_ms, outcomes[i].said.c_str());
    if (!keep_misses.empty()) {
      const std::string kept = keep_misses + "/miss" + std::to_string(misses) + ".TUB";
      FILE* f = std::fopen(kept.c_str(), "wb");
      if (f != nullptr) {
        std::fwrite(samples[i].file.data(), 1, samples[i].file.size(), f);
        std::fclose(f);
      }
    }
    for (const std::string& line : samples[i].typed) std::printf("  %s\n", line.c_str());
  }
  std::printf("\n%d misses of %zu files\n", misses, samples.size());
  return 0;
}
