// SPDX-License-Identifier: MIT
// Time per call of number_text beside the standard library's shortest
// to_chars on the same values, for singles and doubles.
#include <benchmark/benchmark.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "console/numbers/extended.h"
#include "console/numbers/number_text.h"
#if KESTRIN_EXTENDED_IS_X87
#include "console/numbers/x87_extended.h"
#endif

namespace {

constexpr std::size_t kValues = 4096;  // a power of two, for the index mask

// Finite values from random bit patterns: every binary exponent alike.
const std::vector<double>& random_doubles() {
  // Filled on the first call only and kept for the process. The fixed seed gives the runs that are
  // compared the same values in the same order.
  static const std::vector<double> values = [] {
    std::mt19937_64 random(1);
    std::vector<double> v;
    while (v.size() < kValues) {
      const double x = std::bit_cast<double>(random());
      // A bit pattern whose exponent bits are all ones is an infinity or a NaN. It is dropped and
      // another drawn, so the list still ends with exactly kValues entries, which the index mask
      // relies on.
      if (std::isfinite(x)) v.push_back(x);
    }
    return v;
  }();
  return values;
}

const std::vector<float>& random_singles() {
  static const std::vector<float> values = [] {
    std::mt19937_64 random(2);
    std::vector<float> v;
    while (v.size() < kValues) {
      // Only the low 32 bits of each 64-bit draw are used, as a float's bit pattern.
      const float x = std::bit_cast<float>(static_cast<std::uint32_t>(random()));
      if (std::isfinite(x)) v.push_back(x);
    }
    return v;
  }();
  return values;
}

// Curve-table values: whole ten-thousandths of magnitude below 10^4.
const std::vector<double>& table_doubles() {
  static const std::vector<double> values = [] {
    std::mt19937_64 random(3);
    // Counts of ten-thousandths: a draw of 1234567 becomes 123.4567 after the division below.
    std::uniform_int_distribution<std::int64_t> whole(-100'000'000, 100'000'000);
    std::vector<double> v;
    for (std::size_t i = 0; i < kValues; ++i) {
      // The quotient is formed in extended precision and then rounded to double, the form in which
      // the benchmarks pass it on.
      v.push_back(kestrin::round_to_double(kestrin::to_extended(whole(random)) /
                                           kestrin::to_extended(std::int64_t{10000})));
    }
    return v;
  }();
  return values;
}

template <typename T>
void run_number_text(benchmark::State& state, const std::vector<T>& values,
                     kestrin::NumberKind kind) {
  std::size_t i = 0;
  for (auto _ : state) {
    // Widening a float to double is exact, so singles and doubles can share this call. The kind is
    // what tells number_text which precision the value came from.
    kestrin::NumberText text =
        kestrin::number_text(static_cast<double>(values[i++ & (kValues - 1)]), kind);
    benchmark::DoNotOptimize(text);
  }
  state.SetItemsProcessed(state.iterations());
}

template <typename T>
void run_to_chars(benchmark::State& state, const std::vector<T>& values) {
  std::size_t i = 0;
  // Room enough for any shortest form: the longest a double needs is 24 characters, as in
  // -2.2250738585072014e-308. No terminating null is written.
  char buffer[32];
  for (auto _ : state) {
    // The value keeps its own type T here, because the overload decides what shortest means: 0.1f
    // prints as 0.1, but widened to double first it would print as 0.10000000149011612.
    auto result = std::to_chars(buffer, buffer + sizeof buffer, values[i++ & (kValues - 1)]);
    benchmark::DoNotOptimize(result);
    // Marks the characters as used too, so that the compiler can't drop the writes to the buffer.
    benchmark::DoNotOptimize(buffer);
  }
  state.SetItemsProcessed(state.iterations());
}

// The value list is an argument, so it is built before the timed loop starts and its cost stays
// out of the figure.
void BM_NumberTextDouble(benchmark::State& s) {
  run_number_text(s, random_doubles(), kestrin::NumberKind::double_precision);
}
void BM_ToCharsDouble(benchmark::State& s) {
  run_to_chars(s, random_doubles());
}
void BM_NumberTextSingle(benchmark::State& s) {
  run_number_text(s, random_singles(), kestrin::NumberKind::single_precision);
}
void BM_ToCharsSingle(benchmark::State& s) {
  run_to_chars(s, random_singles());
}
void BM_NumberTextTableDouble(benchmark::State& s) {
  run_number_text(s, table_doubles(), kestrin::NumberKind::double_precision);
}
void BM_ToCharsTableDouble(benchmark::State& s) {
  run_to_chars(s, table_doubles());
}

// Each backend, in the same run.
template <class E>
void BM_NumberTextIn(benchmark::State& state, const std::vector<double>& values,
                     kestrin::NumberKind kind) {
  std::size_t i = 0;
  for (auto _ : state) {
    // Names the backend explicitly, where run_number_text leaves that choice to number_text. The
    // values are doubles already, so no widening is needed.
    kestrin::NumberText text = kestrin::number_text_in<E>(values[i++ & (kValues - 1)], kind);
    benchmark::DoNotOptimize(text);
  }
  state.SetItemsProcessed(state.iterations());
}
template <class E>
void BM_NumberTextDoubleIn(benchmark::State& s) {
  BM_NumberTextIn<E>(s, random_doubles(), kestrin::NumberKind::double_precision);
}
template <class E>
void BM_NumberTextTableDoubleIn(benchmark::State& s) {
  BM_NumberTextIn<E>(s, table_doubles(), kestrin::NumberKind::double_precision);
}
#if KESTRIN_EXTENDED_IS_X87
BENCHMARK_TEMPLATE(BM_NumberTextDoubleIn, kestrin::X87Extended);
#endif
// Registered in every build, while the x87 runs exist only where that backend is compiled in.
BENCHMARK_TEMPLATE(BM_NumberTextDoubleIn, kestrin::SoftExtended);
#if KESTRIN_EXTENDED_IS_X87
BENCHMARK_TEMPLATE(BM_NumberTextTableDoubleIn, kestrin::X87Extended);
#endif
BENCHMARK_TEMPLATE(BM_NumberTextTableDoubleIn, kestrin::SoftExtended);

BENCHMARK(BM_NumberTextDouble);
BENCHMARK(BM_ToCharsDouble);
BENCHMARK(BM_NumberTextSingle);
BENCHMARK(BM_ToCharsSingle);
BENCHMARK(BM_NumberTextTableDouble);
BENCHMARK(BM_ToCharsTableDouble);

}  // namespace

BENCHMARK_MAIN();
