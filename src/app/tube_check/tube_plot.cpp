// SPDX-License-Identifier: MIT
// Drawn as data sheets draw it: each segment is the straight line the
// companion program will use, over its own plate-current range, so a typing
// slip shows as a kink and a hand edit as ends that do not meet.
#include "app/tube_check/tube_plot.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "app/tube_check/tube_checks.h"
#include "console/numbers/number_text.h"
#include "console/screen/display_text.h"

namespace kestrin {
namespace {

// Turns a tube file and its warnings into one SVG string. tube_plot_svg first works out both ends
// of each segment at both plate voltages and takes the axis ranges from them; only then does it
// draw the frames, two panels of curves over one shared grid-voltage axis, the legend and the list
// of warnings. Axis maps data to pixels, Svg gathers the text, and warnings_at picks the badges
// for a line and its fields. A badge's number is its warning's position in the vector plus one, so
// one unchanged vector must serve the whole picture.
constexpr double kWidth = 900;
constexpr double kLeft = 96, kRight = 860;  // plot area, both panels
// Pixel rows grow downwards, so a panel's top is the smaller number.
constexpr double kTop1 = 112, kBottom1 = 492;
constexpr double kTop2 = 572, kBottom2 = 772;
constexpr const char* kLowColour = "#1f4e9c";
constexpr const char* kHighColour = "#c2410c";
constexpr const char* kWarnColour = "#e0a800";
constexpr const char* kFont = "DejaVu Sans, Helvetica, Arial, sans-serif";

// The widening is exact; the kind tells number_text that the value was a single.
std::string single_text(float value) {
  return std::string(
      record_number_text(number_text(static_cast<double>(value), NumberKind::single_precision)));
}

// A coordinate in pixels, kept within reach of any renderer.
std::string px(double v) {
  // A NaN or an infinity cannot be written as a coordinate, so it becomes 0.
  if (!std::isfinite(v)) v = 0;
  // After this the longest text is -100000.0, nine characters, so the buffer cannot overflow.
  v = std::clamp(v, -100000.0, 100000.0);
  char text[32];
  // to_chars ignores the locale, so the decimal sign is a point, as SVG requires.
  auto end = std::to_chars(text, text + sizeof text, v, std::chars_format::fixed, 1).ptr;
  std::string s(text, end);
  // 96.0 becomes 96 and 4.5 stays; -0.04 is printed as -0.0, shortened to -0 and returned as 0.
  if (s.size() > 2 && s.compare(s.size() - 2, 2, ".0") == 0) s.resize(s.size() - 2);
  return s == "-0" ? "0" : s;
}

// at() divides by high - low, so the two must differ.
struct Axis {
  double low, high;  // data range, widened to whole ticks
  double step;
  double first_pixel, last_pixel;  // where low and high are drawn

  // Values outside low to high are carried on along the same line, not clamped. For the vertical
  // axes first_pixel is the larger number, which turns them upright: with 0 to 0.5 drawn from 492
  // to 112, 0.25 lands on 302.
  double at(double v) const {
    return first_pixel + (v - low) / (high - low) * (last_pixel - first_pixel);
  }
};

// Ticks at 1, 2 or 5 times a power of ten, about six to ten of them.
Axis nice_axis(double low, double high, double first_pixel, double last_pixel) {
  // The ends are infinite when the caller found no finite value; 0 to 1 then gives an empty but
  // well-formed axis.
  if (!std::isfinite(low) || !std::isfinite(high)) low = 0, high = 1;
  // Keep the span itself finite, or no tick can be placed.
  low = std::clamp(low, -1e300, 1e300);
  high = std::clamp(high, -1e300, 1e300);
  // A span under a billionth of the larger end counts as a single value and is padded by a tenth
  // of it on each side: 5 to 5 becomes 4.5 to 5.5. A tenth of 0 would be no padding, so 0 to 0
  // becomes -1 to 1.
  if (high - low <= std::max(std::fabs(low), std::fabs(high)) * 1e-9 || !(high > low)) {
    double pad = std::fabs(low) > 0 ? std::fabs(low) * 0.1 : 1;
    low -= pad;
    high += pad;
  }
  // An eighth of the span is rounded up to the next allowed step. For -73 to 12 raw is 10.625 and
  // power 10; 1 * 10 is too small, so step is 20.
  double raw = (high - low) / 8;
  double power = std::pow(10, std::floor(std::log10(raw)));
  double step = power;
  for (double m : {1.0, 2.0, 5.0, 10.0})
    if (m * power >= raw) {
      step = m * power;
      break;
    }
  // The ends move outwards to multiples of the step, so the data stay inside the frame and 0 is a
  // tick wherever the range holds it: -73 to 12 with step 20 becomes -80 to 20.
  return {std::floor(low / step) * step, std::ceil(high / step) * step, step, first_pixel,
          last_pixel};
}

// base, then `sub` as a subscript, then `rest` on the base line again.
std::string subscripted(const std::string& base, const char* sub, const std::string& rest) {
  // The drop of 0.3333 em is measured in the 75% type, which makes it 0.25 em of the full size,
  // just what the second tspan takes back. A dy also moves the text after it, so without that the
  // rest would stay low. Nothing is escaped here, and `rest` may itself hold a subscript.
  return base + "<tspan font-size=\"75%\" dy=\"0.3333em\">" + sub +
         "</tspan><tspan dy=\"-0.25em\">" + rest + "</tspan>";
}

std::string tick_label(double value, double step) {
  if (!std::isfinite(value) || !std::isfinite(step)) return "";
  // The sum that gives a tick may miss 0 by a rounding error, and one just below it would be
  // labelled with a minus sign.
  if (std::fabs(value) < step * 1e-6) value = 0;
  char text[64];
  char* end;
  // Counting the step as well gives the 0 of an axis with steps of a million or more the same form
  // as its neighbours.
  double magnitude = std::max(std::fabs(value), step);
  // Fixed notation would grow too long here, so 2000000 becomes 2.00e+06. What is left for the
  // other branch has at most six digits before the point and five after it, well within the
  // buffer.
  if (magnitude >= 1e6 || step < 1e-5) {
    end = std::to_chars(text, text + sizeof text, value, std::chars_format::scientific, 2).ptr;
  } else {
    // As many decimals as the step needs: for 0.05 the logarithm is about -1.3, its floor -2, so
    // two; for 20 none. The 1e-9 keeps a step such as 0.001, whose logarithm may come out just
    // under -3, from getting a decimal too many.
    int decimals = std::max(0, static_cast<int>(-std::floor(std::log10(step) + 1e-9)));
    end = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals).ptr;
  }
  std::string s(text, end);
  // Just the leading hyphen becomes a real minus sign; one in an exponent stays.
  if (!s.empty() && s[0] == '-') s.replace(0, 1, "\u2212");
  return s;
}

// Elements are appended in painting order: a later one covers an earlier one. Text and attributes
// go in as given, so text from the tube file must pass through svg_text first.
struct Svg {
  std::string out;

  void text(double x, double y, const std::string& escaped, const std::string& attributes = "") {
    out += "<text x=\"" + px(x) + "\" y=\"" + px(y) + "\"" +
           (attributes.empty() ? "" : " " + attributes) + ">" + escaped + "</text>\n";
  }
  void line(double x1, double y1, double x2, double y2, const std::string& attributes) {
    out += "<line x1=\"" + px(x1) + "\" y1=\"" + px(y1) + "\" x2=\"" + px(x2) + "\" y2=\"" +
           px(y2) + "\" " + attributes + "/>\n";
  }
};

// Draws the frame, the grid, the ticks and the axis titles of one panel.
void draw_axes(Svg& svg, const Axis& x, const Axis& y, const std::string& x_title,
               const std::string& y_title) {
  // The vertical axis runs upwards, so its last pixel is the panel's top edge.
  double top = y.last_pixel, bottom = y.first_pixel;
  svg.out += "<g class=\"grid\" stroke=\"#d8d8d8\" stroke-width=\"1\">\n";
  // The range is a whole number of steps except for rounding errors; cutting off the fraction
  // instead could lose the last tick.
  int count_x = static_cast<int>(std::lround((x.high - x.low) / x.step));
  int count_y = static_cast<int>(std::lround((y.high - y.low) / y.step));
  // Inner lines only, as the frame draws the outer two. They take their stroke from the group,
  // hence the empty attributes. The limit of 40 bounds the loop whatever axis is passed in.
  for (int i = 1; i < count_x && i < 40; ++i)
    svg.line(x.at(x.low + i * x.step), top, x.at(x.low + i * x.step), bottom, "");
  // These lines run from kLeft to kRight whatever x says, so x must be an axis laid over just
  // those pixels.
  for (int i = 1; i < count_y && i < 40; ++i)
    svg.line(kLeft, y.at(y.low + i * y.step), kRight, y.at(y.low + i * y.step), "");
  svg.out += "</g>\n";
  // The zero lines, where the range holds them, a little darker.
  if (x.low < 0 && x.high > 0) svg.line(x.at(0), top, x.at(0), bottom, "stroke=\"#a0a0a0\"");
  // Strictly inside the range: a zero at either end coincides with the frame.
  if (y.low < 0 && y.high > 0) svg.line(kLeft, y.at(0), kRight, y.at(0), "stroke=\"#a0a0a0\"");
  svg.out += "<rect x=\"" + px(kLeft) + "\" y=\"" + px(top) + "\" width=\"" + px(kRight - kLeft) +
             "\" height=\"" + px(bottom - top) +
             "\" fill=\"none\" stroke=\"#000\" stroke-width=\"1.2\"/>\n";
  svg.out += "<g class=\"ticks\" font-size=\"12\" fill=\"#000\">\n";
  for (int i = 0; i <= count_x && i <= 40; ++i) {
    // Each tick is worked out from its index, so rounding errors do not add up along the axis.
    double v = x.low + i * x.step, at = x.at(v);
    svg.line(at, bottom, at, bottom + 5, "stroke=\"#000\"");
    svg.text(at, bottom + 19, tick_label(v, x.step), "text-anchor=\"middle\"");
  }
  for (int i = 0; i <= count_y && i <= 40; ++i) {
    double v = y.low + i * y.step, at = y.at(v);
    svg.line(kLeft - 5, at, kLeft, at, "stroke=\"#000\"");
    // The y of a text is its base line; 4 pixels lower, the digits stand about level with the
    // tick.
    svg.text(kLeft - 8, at + 4, tick_label(v, y.step), "text-anchor=\"end\"");
  }
  svg.out += "</g>\n";
  svg.text((kLeft + kRight) / 2, bottom + 40, x_title, "font-size=\"13\" text-anchor=\"middle\"");
  double mid = (top + bottom) / 2;
  // The title turns about its own anchor, so the point in rotate must stay the same as the x and y
  // given here.
  svg.text(28, mid, y_title,
           "font-size=\"13\" text-anchor=\"middle\" transform=\"rotate(-90 28 " + px(mid) + ")\"");
}

// The fields are the numbers by which a FileWarning names a place on a segment's line. They must
// agree with those check_tube uses, such as 3 and 4 for the two slopes, or a warning loses its
// badge on the curve.
struct Curve {
  const char* name;   // "low", "high"
  std::string volts;  // "2000 V"
  const char* colour;
  int slope_field, intercept_field, current_field, change_field;
};

// One end of a segment at one plate voltage. `current` is the adjusted grid current; the plate
// current is the same at both voltages and is read from the segment itself.
struct End {
  double grid_voltage, current;
};

// A slope of 200 V/A and an intercept of -60 V give about -40 V at 0.1 A.
double grid_voltage(double slope, double intercept, float plate_current) {
  return slope * static_cast<double>(plate_current) + intercept;
}

// The numbers of the warnings that lie on the given line and fields.
std::vector<int> warnings_at(const std::vector<FileWarning>& warnings, int line,
                             std::initializer_list<int> fields) {
  // Positions count from 0 and come out in ascending order; one is added only where a number is
  // printed.
  std::vector<int> found;
  for (std::size_t w = 0; w < warnings.size(); ++w)
    if (warnings[w].place.line == line &&
        std::find(fields.begin(), fields.end(), warnings[w].place.field) != fields.end())
      found.push_back(static_cast<int>(w));
  return found;
}

// Sets the badges side by side from x to the right, 20 pixels apart, each with its full warning as
// a tooltip. Each number must be a valid position in `warnings`; an empty list draws nothing.
void warning_badge(Svg& svg, double x, double y, const std::vector<int>& numbers,
                   const std::vector<FileWarning>& warnings) {
  for (std::size_t k = 0; k < numbers.size(); ++k) {
    int n = numbers[k];
    double cx = x + static_cast<double>(k) * 20, cy = y;
    const FileWarning& w = warnings[static_cast<std::size_t>(n)];
    svg.out += "<g class=\"warning\"><title>warning " + std::to_string(n + 1) + ": line " +
               std::to_string(w.place.line) + ", field " + std::to_string(w.place.field) + ": " +
               svg_text(w.text) + "</title>";
    // The triangle is 18 pixels wide, so neighbours at the 20-pixel spacing do not overlap.
    svg.out += "<path d=\"M" + px(cx) + " " + px(cy - 10) + " L" + px(cx + 9) + " " + px(cy + 6) +
               " L" + px(cx - 9) + " " + px(cy + 6) + " Z\" fill=\"" + kWarnColour +
               "\" stroke=\"#7a5c00\" stroke-width=\"1\"/>";
    svg.out += "<text x=\"" + px(cx) + "\" y=\"" + px(cy + 4.5) +
               "\" font-size=\"10\" font-weight=\"bold\" text-anchor=\"middle\">" +
               std::to_string(n + 1) + "</text></g>\n";
  }
}

}  // namespace

// The limit is applied before the escaping, so a cut cannot fall inside an escape.
std::string svg_text(std::string_view code_page_437, std::size_t limit) {
  std::string shown = code_page_437_utf8(code_page_437, limit);
  std::string out;
  // Going byte by byte is enough in UTF-8: the five characters are ASCII and cannot occur inside a
  // longer sequence. With both quotes escaped, the result fits an attribute as well as element
  // text.
  for (char c : shown) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&apos;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string tube_plot_svg(const TubeFile& t, const std::vector<FileWarning>& warnings) {
  // Slope, intercept, adjusted current and its change: fields 3, 5, 7 and 8 at the low plate
  // voltage, 4, 6, 9 and 10 at the high one.
  const Curve curves[2] = {
      {"low", single_text(t.plate_voltage_low) + " V", kLowColour, 3, 5, 7, 8},
      {"high", single_text(t.plate_voltage_high) + " V", kHighColour, 4, 6, 9, 10}};

  // Both ends of every segment, at both plate voltages, in both panels.
  End ends[2][kSegments][2];
  for (int c = 0; c < 2; ++c)
    for (int i = 0; i < kSegments; ++i) {
      const TubeFileSegment& s = t.segments[i];
      double slope = c == 0 ? s.row.slope_low : slope_high(s);
      double intercept = c == 0 ? s.row.intercept_low : intercept_high(s);
      double current = c == 0 ? s.row.adjusted_low : s.row.adjusted_high;
      double change = c == 0 ? s.row.adjusted_low_delta : s.row.adjusted_high_delta;
      ends[c][i][0] = {grid_voltage(slope, intercept, s.plate_current_start), current};
      // The file gives the adjusted current at the segment's start and its change over the
      // segment: 0.02 A and 0.05 A make 0.07 A at the end.
      ends[c][i][1] = {grid_voltage(slope, intercept, s.plate_current_end), current + change};
    }

  constexpr double kInfinity = std::numeric_limits<double>::infinity();
  // The lower bounds of both currents start at 0, so the axis of positive currents begins there
  // and not at the smallest value. The grid voltage has no such anchor and starts from infinities,
  // which the first finite value replaces.
  double eg_low = kInfinity, eg_high = -kInfinity, ib_low = 0, ib_high = -kInfinity;
  double ig_low = 0, ig_high = -kInfinity;
  for (int c = 0; c < 2; ++c)
    for (int i = 0; i < kSegments; ++i)
      for (int e = 0; e < 2; ++e) {
        const End& end = ends[c][i][e];
        // Values that are not finite are left out: one infinity in the range would send the whole
        // axis to nice_axis's 0 to 1.
        if (std::isfinite(end.grid_voltage)) {
          eg_low = std::min(eg_low, end.grid_voltage);
          eg_high = std::max(eg_high, end.grid_voltage);
        }
        if (std::isfinite(end.current)) {
          ig_low = std::min(ig_low, end.current);
          ig_high = std::max(ig_high, end.current);
        }
      }
  for (const TubeFileSegment& s : t.segments)
    for (double ib : {double(s.plate_current_start), double(s.plate_current_end)}) {
      ib_low = std::min(ib_low, ib);
      ib_high = std::max(ib_high, ib);
    }
  Axis x = nice_axis(eg_low, eg_high, kLeft, kRight);
  // The bottom pixel comes first, so that larger currents are drawn higher up.
  Axis y1 = nice_axis(ib_low, ib_high, kBottom1, kTop1);
  Axis y2 = nice_axis(ig_low, ig_high, kBottom2, kTop2);

  // Leaves room for the tick labels and the axis title, whose base line is 40 pixels below the
  // panel.
  double warnings_top = kBottom2 + 78;
  // The page grows with the list: two warnings need 22 + 36 pixels, so the height is 850 + 58 + 16
  // = 924.
  double height =
      warnings_top + (warnings.empty() ? 0 : 22 + 18 * static_cast<double>(warnings.size())) + 16;

  Svg svg;
  svg.out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  // xml:space keeps the runs of blanks that part the figures in the heading; by default they would
  // shrink to one.
  svg.out += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + px(kWidth) + "\" height=\"" +
             px(height) + "\" viewBox=\"0 0 " + px(kWidth) + " " + px(height) +
             "\" font-family=\"" + kFont + "\" xml:space=\"preserve\">\n";
  const std::string name = svg_text(t.tube_name), cooling = svg_text(t.cooling);
  svg.out += "<title>" + name + " (" + cooling + "): transfer characteristic at " +
             curves[0].volts + " and " + curves[1].volts + "</title>\n";
  // An SVG has no background of its own; without this rectangle the page would be transparent.
  svg.out += "<rect width=\"100%\" height=\"100%\" fill=\"#fff\"/>\n";

  // Title and the tube's figures; warnings about them left of their line.
  constexpr std::size_t kTitleText = 48;
  // Cut at kTitleText so that a long name or cooling text cannot run on across the page.
  svg.text(kLeft, 32,
           "<tspan font-weight=\"bold\">" + svg_text(t.tube_name, kTitleText) +
               "</tspan>   cooling: " + svg_text(t.cooling, kTitleText),
           "font-size=\"19\"");
  svg.text(kLeft, 54,
           "transfer characteristic at " +
               subscripted("E", "b",
                           " = " + curves[0].volts + " and " + curves[1].volts + " (maximum " +
                               single_text(t.max_plate_voltage) + " V)"),
           "font-size=\"14\"");
  svg.text(kLeft, 74,
           "\u00b5 = " + single_text(t.amplification_factor) + "    " +
               subscripted("C", "gk", " = " + single_text(t.cathode_grid_capacitance) + " pF    ") +
               subscripted("C", "ga", " = " + single_text(t.plate_grid_capacitance) + " pF    ") +
               "maximum dissipation: plate " + single_text(t.max_plate_dissipation) + " W, grid " +
               single_text(t.max_grid_dissipation) + " W",
           "font-size=\"12.5\" fill=\"#333\"");
  {
    // The file lines whose warnings belong beside each of the three rows above. A warning on a
    // line not named here or among the segments still appears in the list at the bottom.
    const std::initializer_list<int> lines_of_row[3] = {
        {16, 17, 18}, {1, 2, 15}, {3, 4, 5, 13, 14}};
    for (int row = 0; row < 3; ++row) {
      std::vector<int> marked;
      for (int line : lines_of_row[row])
        for (int n : warnings_at(warnings, line, {1})) marked.push_back(n);
      // The numbers were gathered in the order of lines_of_row, which need not be ascending.
      std::sort(marked.begin(), marked.end());
      // The badges end at the right: the last is centred on 80 whatever their count. With two,
      // x_first is 40 and they stand at 60 and 80.
      double right = kLeft - 16, x_first = right - 20 * static_cast<double>(marked.size());
      warning_badge(svg, x_first + 20, 27 + 21 * row, marked, warnings);
    }
  }

  // Both frames come before the curves, so the grid lies beneath them.
  draw_axes(svg, x, y1, "grid voltage " + subscripted("E", "g", " (V)"),
            "plate current " + subscripted("I", "b", " (A)"));
  draw_axes(svg, x, y2, "grid voltage " + subscripted("E", "g", " (V)"),
            "adjusted grid current (A)");
  svg.text(kLeft, kTop1 - 10, "plate current against grid voltage",
           "font-size=\"13\" font-weight=\"bold\"");
  svg.text(
      kLeft, kTop2 - 10,
      "adjusted grid current " +
          subscripted(
              "I", "g",
              " \u2212 " +
                  subscripted("E", "g",
                              "\u00b7" + subscripted("I", "b", "/" + subscripted("E", "b", "")))) +
          " against grid voltage",
      "font-size=\"13\" font-weight=\"bold\"");

  // Clip the curves to their panels: a wild value must not paint the page.
  // A margin keeps the marks of points on the frame whole.
  constexpr double kMargin = 6;
  // The ids must match the url each panel's group builds from panel + 1. A mark reaches 4.25
  // pixels from its centre, its radius plus half its stroke, which the margin of 6 covers.
  svg.out += "<defs><clipPath id=\"panel1\"><rect x=\"" + px(kLeft - kMargin) + "\" y=\"" +
             px(kTop1 - kMargin) + "\" width=\"" + px(kRight - kLeft + 2 * kMargin) +
             "\" height=\"" + px(kBottom1 - kTop1 + 2 * kMargin) +
             "\"/></clipPath><clipPath id=\"panel2\"><rect x=\"" + px(kLeft - kMargin) + "\" y=\"" +
             px(kTop2 - kMargin) + "\" width=\"" + px(kRight - kLeft + 2 * kMargin) +
             "\" height=\"" + px(kBottom2 - kTop2 + 2 * kMargin) + "\"/></clipPath></defs>\n";

  std::string badges;  // drawn last, above every curve
  for (int panel = 0; panel < 2; ++panel) {
    const Axis& y = panel == 0 ? y1 : y2;
    svg.out += std::string("<g class=\"") + (panel == 0 ? "plate-current" : "grid-current") +
               "\" clip-path=\"url(#panel" + std::to_string(panel + 1) + ")\">\n";
    for (int c = 0; c < 2; ++c) {
      const Curve& curve = curves[c];
      for (int i = 0; i < kSegments; ++i) {
        const TubeFileSegment& s = t.segments[i];
        int line = kFirstSegmentLine + i;
        const End& a = ends[c][i][0];
        const End& b = ends[c][i][1];
        // In the upper panel both curves share the segment's plate currents; in the lower one each
        // has its own adjusted currents. The x positions are the same in both.
        double ya = panel == 0 ? y.at(static_cast<double>(s.plate_current_start)) : y.at(a.current);
        double yb = panel == 0 ? y.at(static_cast<double>(s.plate_current_end)) : y.at(b.current);
        double xa = x.at(a.grid_voltage), xb = x.at(b.grid_voltage);
        // A warning is marked in the panel that plots its field, so a doubtful slope shows in the
        // upper one and a doubtful adjusted current in the lower.
        std::vector<int> marked =
            panel == 0 ? warnings_at(warnings, line, {curve.slope_field, curve.intercept_field})
                       : warnings_at(warnings, line, {curve.current_field, curve.change_field});
        std::string d = "M";
        d += px(xa) + " " + px(ya) + " L" + px(xb) + " " + px(yb);
        // Painted before the curve, so the wide translucent band lies beneath it.
        if (!marked.empty())
          svg.out += "<path d=\"" + d + "\" stroke=\"" + kWarnColour +
                     "\" stroke-opacity=\"0.55\" stroke-width=\"10\" stroke-linecap=\"round\" "
                     "fill=\"none\"/>\n";
        std::string title = "segment " + std::to_string(i + 1) + " at " + curve.volts + ": ";
        if (panel == 0) {
          double slope = c == 0 ? s.row.slope_low : slope_high(s);
          double intercept = c == 0 ? s.row.intercept_low : intercept_high(s);
          title += "plate current " + single_text(s.plate_current_start) + " A to " +
                   single_text(s.plate_current_end) + " A, grid voltage " +
                   value_text(a.grid_voltage) + " V to " + value_text(b.grid_voltage) +
                   " V (slope " + value_text(slope) + " V/A, " + value_text(intercept) +
                   " V at 0 A)";
        } else {
          title += "adjusted grid current " + value_text(a.current) + " A to " +
                   value_text(b.current) + " A (change " +
                   value_text(c == 0 ? s.row.adjusted_low_delta : s.row.adjusted_high_delta) +
                   " A), grid voltage " + value_text(a.grid_voltage) + " V to " +
                   value_text(b.grid_voltage) + " V";
        }
        svg.out += "<path class=\"segment\" d=\"";
        svg.out += d;
        svg.out += "\" stroke=\"";
        svg.out += curve.colour;
        svg.out += "\" stroke-width=\"2\" fill=\"none\"><title>";
        svg.out += title;
        svg.out += "</title></path>\n";
        // The two ends; where the next segment starts elsewhere, both show.
        for (int e = 0; e < 2; ++e) {
          // The start is filled and the end hollow. Segments are drawn in order, so where two meet
          // the next start covers this end; a ring left showing marks a gap or the last segment.
          double cx = e == 0 ? xa : xb, cy = e == 0 ? ya : yb;
          svg.out +=
              "<circle cx=\"" + px(cx) + "\" cy=\"" + px(cy) + "\" r=\"3.5\" fill=\"" +
              (e == 0 ? std::string(curve.colour) : std::string("#fff")) + "\" stroke=\"" +
              curve.colour + "\" stroke-width=\"1.5\"><title>segment " + std::to_string(i + 1) +
              (e == 0 ? " start" : " end") + " at " + curve.volts + ": " +
              (panel == 0
                   ? "plate current " +
                         single_text(e == 0 ? s.plate_current_start : s.plate_current_end) + " A"
                   : "adjusted grid current " + value_text(e == 0 ? a.current : b.current) + " A") +
              ", grid voltage " + value_text(e == 0 ? a.grid_voltage : b.grid_voltage) +
              " V</title></circle>\n";
        }
        if (!marked.empty()) {
          // Collected apart, because a badge written here would be covered by later curves and cut
          // by the clip path.
          Svg badge;
          warning_badge(badge, (xa + xb) / 2 + 14, (ya + yb) / 2 - 12, marked, warnings);
          badges += badge.out;
        }
        if (panel == 0) {
          // Warnings about the plate currents: at the end they name.
          Svg badge;
          std::vector<int> start = warnings_at(warnings, line, {1});
          std::vector<int> end = warnings_at(warnings, line, {2});
          // Both curves have the same plate currents, so the first one alone carries these badges;
          // otherwise each would appear twice.
          if (c == 0 && !start.empty()) warning_badge(badge, xa - 14, ya - 14, start, warnings);
          if (c == 0 && !end.empty()) warning_badge(badge, xb - 14, yb - 14, end, warnings);
          badges += badge.out;
        }
      }
    }
    svg.out += "</g>\n";
  }
  // The panel groups are closed by now, so a badge near the frame is drawn whole.
  svg.out += badges;

  // The legend above the panel, where no curve can hide it.
  svg.out += "<g class=\"legend\" font-size=\"12\">\n";
  // On the base line of the upper panel's heading, which starts at the left; the legend takes the
  // last 420 pixels.
  double lx = kRight - 420, ly = kTop1 - 10;
  for (int c = 0; c < 2; ++c) {
    double at = lx + 130 * c;
    svg.line(at, ly - 4, at + 28, ly - 4,
             std::string("stroke=\"") + curves[c].colour + "\" stroke-width=\"2\"");
    svg.out += "<circle cx=\"" + px(at + 14) + "\" cy=\"" + px(ly - 4) + "\" r=\"3.5\" fill=\"" +
               curves[c].colour + "\"/>\n";
    svg.text(at + 34, ly, subscripted("E", "b", " = " + curves[c].volts));
  }
  // Grey, since these two marks stand for the ends on both curves.
  svg.out += "<circle cx=\"" + px(lx + 266) + "\" cy=\"" + px(ly - 4) +
             "\" r=\"3.5\" fill=\"#444\" stroke=\"#444\" stroke-width=\"1.5\"/>\n"
             "<circle cx=\"" +
             px(lx + 280) + "\" cy=\"" + px(ly - 4) +
             "\" r=\"3.5\" fill=\"#fff\" stroke=\"#444\" stroke-width=\"1.5\"/>\n";
  svg.text(lx + 290, ly, "segment start, end");
  svg.out += "</g>\n";

  if (!warnings.empty()) {
    svg.text(kLeft, warnings_top, "warnings", "font-size=\"13\" font-weight=\"bold\"");
    for (std::size_t n = 0; n < warnings.size(); ++n) {
      // The spacing of 18 is also counted in the page height above; the two must change together
      // or the last rows fall off the page.
      double row = warnings_top + 20 + 18 * static_cast<double>(n);
      // The same number as on the curve or beside the heading, which ties the row to its place in
      // the picture.
      warning_badge(svg, kLeft + 10, row - 4, {static_cast<int>(n)}, warnings);
      svg.text(kLeft + 26, row,
               "line " + std::to_string(warnings[n].place.line) + ", field " +
                   std::to_string(warnings[n].place.field) + ": " + svg_text(warnings[n].text),
               "font-size=\"12\"");
    }
  }
  svg.out += "</svg>\n";
  return svg.out;
}

}  // namespace kestrin
