// Time per call of take_number_item over a mix of typed number forms, beside
// std::from_chars (float) on the plain decimal text of the same values.
#include <benchmark/benchmark.h>

#include <charconv>
#include <string_view>
#include <vector>

#include "console/number_input.h"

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
