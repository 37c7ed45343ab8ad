// SPDX-License-Identifier: MIT
// The save writes the lines of the layout table, and the reader hands back
// each line's fields in that layout.
#include "app/tube/tube_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <random>
#include <string>

#include "app/tube/curve.h"
#include "app/tube/tube_file_layout.h"
#include "app/tube/tube_file_reader.h"
#include "app/tube/tube_file_text.h"
#include "app/tube/tube_record.h"
#include "console/channel/channel.h"
#include "console/numbers/extended.h"
#include "support/temp_dir.h"
#include "support/tube_example.h"

namespace kestrin {
namespace {

namespace fs = std::filesystem;

// Values of every size and sign, so that numbers print in each of their
// forms (plain, with an exponent, the shortest and the longest).
struct AnyValues {
  // The seed is fixed, so a failing record number points to the same record on the next run of the
  // same build.
  std::mt19937_64 random{25};
  // Half the draws take the default branch, as remainders 2 and 3 both land there; a quarter are
  // zero and a quarter are short binary fractions.
  double any() {
    switch (random() % 4) {
      case 0:
        return 0.0;
      case 1:
        // A whole number from -500 to 499 over a power of two up to 2^19, which a double holds
        // exactly: 3 over 2^3 is 0.375.
        return std::ldexp(static_cast<double>(random() % 1000) - 500,
                          -static_cast<int>(random() % 20));
      default:
        return (random() % 2 ? -1.0 : 1.0) *
               std::pow(10.0, std::uniform_real_distribution<>(-30, 30)(random));
    }
  }
  // Sizes from 1e-30 to 1e30 stay inside the range of a float, so narrowing neither overflows nor
  // turns a small value into zero.
  float single() { return static_cast<float>(any()); }
  TubeRecord record() {
    TubeRecord r{};
    // The second name holds a comma and quotes, the very characters that delimit fields, and must
    // still come back as one field.
    r.tube_name = random() % 2 ? std::string("T").append(std::to_string(random() % 1000))
                               : std::string("A, \"B\"");
    r.cooling = random() % 2 ? "" : "Forced Air";
    for (float TubeRecord::*v :
         {&TubeRecord::plate_voltage_low, &TubeRecord::plate_voltage_high,
          &TubeRecord::amplification_factor, &TubeRecord::cathode_grid_capacitance,
          &TubeRecord::plate_grid_capacitance, &TubeRecord::max_plate_dissipation,
          &TubeRecord::max_grid_dissipation, &TubeRecord::max_plate_voltage})
      r.*v = single();
    for (float& c : r.plate_current) c = single();
    // Cut toward zero to four decimals: 1.23456 becomes 1.2345, and anything smaller than 0.0001
    // becomes zero.
    for (CurveRow& row : r.curve_table)
      for (double CurveRow::*f : kRowFields) row.*f = std::trunc(any() * 1e4) / 1e4;
    return r;
  }
};

std::string saved(const TubeRecord& record) {
  testing::TempDir dir;
  const fs::path previous = fs::current_path();
  fs::current_path(dir.path());
  tube_record = record;
  // Set after the copy, which would overwrite it. The name is relative, so the file lands in the
  // temporary directory made current above.
  tube_record.file_name = "T.TUB";
  save_tube_file();
  fs::current_path(previous);
  return testing::read_file(dir.file("T.TUB"));
}

TEST(TubeFile, TheSaveWritesTheLayoutTable) {
  TubeRecord example = testing::example_record();
  compute_curve(example);
  EXPECT_EQ(saved(example), testing::example_file());
  AnyValues values;
  for (int k = 0; k < 200; ++k) {
    const TubeRecord r = values.record();
    ASSERT_EQ(saved(r), tube_file_text<Extended>(r)) << "record " << k;
  }
}

TEST(TubeFile, TheReaderHandsOnEachLinesFieldsInTheLayout) {
  AnyValues values;
  for (int k = 0; k < 50; ++k) {
    const std::string file = tube_file_text<Extended>(values.record());
    const TubeFileReading reading = read_tube_file(file);
    const std::vector<std::string_view> lines = tube_file_lines(file);
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(kTubeFileLines));
    for (int n = 1; n <= kTubeFileLines; ++n) {
      SCOPED_TRACE(n);
      const std::vector<std::string_view>& fields = reading.field_texts[n - 1];
      const std::string_view line = lines[static_cast<std::size_t>(n - 1)];
      switch (tube_file_line(n).kind) {
        case TubeLineKind::single:
          ASSERT_EQ(fields.size(), 1u);
          EXPECT_EQ(fields[0], line);
          break;
        case TubeLineKind::segment: {
          ASSERT_EQ(fields.size(), static_cast<std::size_t>(kSegmentFields));
          std::string joined;
          // No comma is added while the joined text is empty, so "1" and "2" give "1,2"; this
          // relies on the first field having text.
          for (std::string_view f : fields) joined.append(joined.empty() ? "" : ",").append(f);
          EXPECT_EQ(joined, line);
          break;
        }
        case TubeLineKind::text:
          ASSERT_EQ(fields.size(), 1u);
          // Drops the outer quotes only: a line of five characters, "T12" with its quotes, leaves
          // T12. Quotes inside the name must come back unchanged.
          EXPECT_EQ(line.substr(1, line.size() - 2), fields[0]);
          EXPECT_TRUE(line.starts_with('"') && line.ends_with('"'));
          break;
      }
    }
  }
}

}  // namespace
}  // namespace kestrin
