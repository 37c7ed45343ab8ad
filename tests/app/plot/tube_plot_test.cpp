// SPDX-License-Identifier: MIT
#include "app/plot/tube_plot.h"

#include <gtest/gtest.h>

#include <regex>

#include "support/tube_example.h"

namespace kestrin {
namespace {

// Values near the ends of the double range: every number drawn must still
// be a number.
TEST(TubePlot, ExtremeValuesGiveFiniteCoordinatesAndTicks) {
  TubeFile t = read_tube_file(testing::example_file()).tube;
  t.segments[0].row.slope_low = 1e308;
  t.segments[0].row.intercept_low = -1e308;
  // Both slopes fit a double, but from -1.7e308 to 1e308 is 2.7e308, past the largest double of
  // about 1.8e308. An axis span taken as plain highest minus lowest would be infinite.
  t.segments[1].row.slope_low = -1.7e308;
  t.segments[1].row.intercept_low = 1.7e308;
  t.segments[1].row.adjusted_low = 1e308;
  t.segments[1].row.adjusted_low_delta = -1e308;
  std::string svg = tube_plot_svg(t, {});
  EXPECT_EQ(svg.find("nan"), std::string::npos);
  EXPECT_EQ(svg.find("inf"), std::string::npos);
  std::regex tick(
      "<text x=\"[-0-9.]+\" y=\"[-0-9.]+\" font-size=\"12\" text-anchor=\"(middle|end)\">"
      "([^<]*)</text>");
  // Counting the matches keeps the loop from passing on nothing when the markup no longer fits the
  // pattern.
  int ticks = 0;
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), tick); it != std::sregex_iterator();
       ++it, ++ticks)
    EXPECT_FALSE((*it)[2].str().empty());
  EXPECT_GT(ticks, 10);
}

TEST(TubePlot, TextsAreEscapedAndControlCodesShownAsPictures) {
  // The NUL is added apart from the literal because a string built from a char pointer ends at the
  // first NUL.
  EXPECT_EQ(svg_text(std::string("a&b<c>d\"e'f\x01\x1f\x7f") + '\0' + "\xe6\xff"),
            "a&amp;b&lt;c&gt;d&quot;e&apos;f\u263A\u25BC\u2302\u2400\u00B5\u00A0");
  // The limit counts the ellipsis too: 4 leaves three letters.
  EXPECT_EQ(svg_text("ABCDEFGH", 4), "ABC\u2026");
}

}  // namespace
}  // namespace kestrin
