// SPDX-License-Identifier: MIT
// Time per call of take_number_item over a mix of typed number forms, beside
// std::from_chars (float) on the plain decimal text of the same values.
#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdint>
#include <random>
#include <string_view>
#include <vector>

#include "console/numbers/number_input.h"
#if KESTRIN_EXTENDED_IS_X87
#include "console/numbers/x87_extended.h"
#endif

namespace {

struct Sample {
  std::string_view typed;  // as a user types it
  std::string_view plain;  // the same value for std::from_chars
};

// Typical field values: voltages, currents, capacitances, with exponents,
// blanks, suffixes, hex and octal, long significands, and the range limits.
const std::vector<Sample> kMix = {
    {"250", "250"},
    {"12.5", "12.5"},
    {"0.1", "0.1"},
    {"-2.75", "-2.75"},
    {"1.5E-3", "1.5E-3"},
    {"3.3e-12", "3.3e-12"},
    {"  1 500 ", "1500"},
    {"6.02214076D23", "6.02214076e23"},
    {"5%", "5"},
    {"1.5#", "1.5"},
    {"&HFFFF", "-1"},
    {"&O17", "15"},
    {"3.4028235E38", "3.4028235E38"},
    {"1E-45", "1E-45"},
    {"0.000123456789", "0.000123456789"},
    {"123456789012345678901234567890", "123456789012345678901234567890"},
};

void TakeNumberItem(benchmark::State& state) {
  std::size_t i = 0;
  for (auto _ : state) {
    kestrin::NumberItem item =
        kestrin::take_number_item(kMix[i].typed, 0, kestrin::FieldType::single);
    benchmark::DoNotOptimize(item);
    if (++i == kMix.size()) i = 0;
  }
}
BENCHMARK(TakeNumberItem);

// The same with each backend, in the same run.
template <class E>
void TakeNumberItemIn(benchmark::State& state) {
  std::size_t i = 0;
  for (auto _ : state) {
    kestrin::NumberItem item = kestrin::take_number_item_in<E>(
        kMix[i].typed, 0, kestrin::FieldType::single, kestrin::CallSite::current());
    benchmark::DoNotOptimize(item);
    if (++i == kMix.size()) i = 0;
  }
}
#if KESTRIN_EXTENDED_IS_X87
BENCHMARK_TEMPLATE(TakeNumberItemIn, kestrin::X87Extended);
#endif
BENCHMARK_TEMPLATE(TakeNumberItemIn, kestrin::SoftExtended);

// The decimal scaling alone, on the parts of decimal texts.
template <class E>
void ScanDecimalIn(benchmark::State& state) {
  std::mt19937_64 random(5);
  std::vector<std::uint64_t> significands;
  std::vector<int> exponents;
  for (int i = 0; i < 1024; ++i) {
    significands.push_back(random() % 9000000000000000000u + 1000000000000000000u);
    exponents.push_back(static_cast<int>(random() % 120) - 60);
  }
  std::size_t i = 0;
  for (auto _ : state) {
    kestrin::ScannedDecimal d =
        kestrin::scan_decimal_in<E>(false, significands[i & 1023], 1, exponents[i & 1023]);
    benchmark::DoNotOptimize(d);
    ++i;
  }
}
#if KESTRIN_EXTENDED_IS_X87
BENCHMARK_TEMPLATE(ScanDecimalIn, kestrin::X87Extended);
#endif
BENCHMARK_TEMPLATE(ScanDecimalIn, kestrin::SoftExtended);

void FromCharsFloat(benchmark::State& state) {
  std::size_t i = 0;
  for (auto _ : state) {
    float value;
    std::string_view text = kMix[i].plain;
    auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    benchmark::DoNotOptimize(value);
    benchmark::DoNotOptimize(result);
    if (++i == kMix.size()) i = 0;
  }
}
BENCHMARK(FromCharsFloat);

// The decimal path alone on exactly the texts std::from_chars reads.
void TakeNumberItemPlain(benchmark::State& state) {
  std::size_t i = 0;
  for (auto _ : state) {
    kestrin::NumberItem item =
        kestrin::take_number_item(kMix[i].plain, 0, kestrin::FieldType::single);
    benchmark::DoNotOptimize(item);
    if (++i == kMix.size()) i = 0;
  }
}
BENCHMARK(TakeNumberItemPlain);

}  // namespace

BENCHMARK_MAIN();
