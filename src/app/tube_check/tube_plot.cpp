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
#include "app/tube_check/tube_points.h"
#include "console/numbers/number_text.h"
#include "console/screen/display_text.h"

namespace kestrin {
namespace {

constexpr double kWidth = 900;
constexpr double kLeft = 96, kRight = 860;  // plot area, both panels
constexpr double kTop1 = 112, kBottom1 = 492;
constexpr double kTop2 = 572, kBottom2 = 772;
// Low and high plate voltage, for the first tube and for a second one.
constexpr const char* kColours[2][2] = {{"#1f4e9c", "#c2410c"}, {"#0f766e", "#a21caf"}};
// The warnings at the foot are wrapped to this many characters: at 12 px an
// average character of this text is about 6.1 px wide, and 770 px lie
// between the badge and the right edge.
constexpr std::size_t kWarningColumns = 118;
constexpr const char* kWarnColour = "#e0a800";
constexpr const char* kFont = "DejaVu Sans, Helvetica, Arial, sans-serif";

std::string single_text(float value) {
  return std::string(
      record_number_text(number_text(static_cast<double>(value), NumberKind::single_precision)));
}

// A coordinate in pixels, kept within reach of any renderer.
std::string px(double v) {
  if (!std::isfinite(v)) v = 0;
  v = std::clamp(v, -100000.0, 100000.0);
  char text[32];
  auto end = std::to_chars(text, text + sizeof text, v, std::chars_format::fixed, 1).ptr;
  std::string s(text, end);
  if (s.size() > 2 && s.compare(s.size() - 2, 2, ".0") == 0) s.resize(s.size() - 2);
  return s == "-0" ? "0" : s;
}

struct Axis {
  double low, high;  // data range, widened to whole ticks
  double step;
  double first_pixel, last_pixel;  // where low and high are drawn

  double at(double v) const {
    return first_pixel + (v - low) / (high - low) * (last_pixel - first_pixel);
  }
};

// Ticks at 1, 2 or 5 times a power of ten, about six to ten of them.
Axis nice_axis(double low, double high, double first_pixel, double last_pixel) {
  if (!std::isfinite(low) || !std::isfinite(high)) low = 0, high = 1;
  // Keep the span itself finite, or no tick can be placed.
  low = std::clamp(low, -1e300, 1e300);
  high = std::clamp(high, -1e300, 1e300);
  if (high - low <= std::max(std::fabs(low), std::fabs(high)) * 1e-9 || !(high > low)) {
    double pad = std::fabs(low) > 0 ? std::fabs(low) * 0.1 : 1;
    low -= pad;
    high += pad;
  }
  double raw = (high - low) / 8;
  double power = std::pow(10, std::floor(std::log10(raw)));
  double step = power;
  for (double m : {1.0, 2.0, 5.0, 10.0})
    if (m * power >= raw) {
      step = m * power;
      break;
    }
  return {std::floor(low / step) * step, std::ceil(high / step) * step, step, first_pixel,
          last_pixel};
}

// base, then `sub` as a subscript, then `rest` on the base line again.
std::string subscripted(const std::string& base, const char* sub, const std::string& rest) {
  return base + "<tspan font-size=\"75%\" dy=\"0.3333em\">" + sub +
         "</tspan><tspan dy=\"-0.25em\">" + rest + "</tspan>";
}

std::string tick_label(double value, double step) {
  if (!std::isfinite(value) || !std::isfinite(step)) return "";
  if (std::fabs(value) < step * 1e-6) value = 0;
  char text[64];
  char* end;
  double magnitude = std::max(std::fabs(value), step);
  if (magnitude >= 1e6 || step < 1e-5) {
    end = std::to_chars(text, text + sizeof text, value, std::chars_format::scientific, 2).ptr;
  } else {
    int decimals = std::max(0, static_cast<int>(-std::floor(std::log10(step) + 1e-9)));
    end = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals).ptr;
  }
  std::string s(text, end);
  if (!s.empty() && s[0] == '-') s.replace(0, 1, "\u2212");
  return s;
}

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
  double top = y.last_pixel, bottom = y.first_pixel;
  svg.out += "<g class=\"grid\" stroke=\"#d8d8d8\" stroke-width=\"1\">\n";
  int count_x = static_cast<int>(std::lround((x.high - x.low) / x.step));
  int count_y = static_cast<int>(std::lround((y.high - y.low) / y.step));
  for (int i = 1; i < count_x && i < 40; ++i)
    svg.line(x.at(x.low + i * x.step), top, x.at(x.low + i * x.step), bottom, "");
  for (int i = 1; i < count_y && i < 40; ++i)
    svg.line(kLeft, y.at(y.low + i * y.step), kRight, y.at(y.low + i * y.step), "");
  svg.out += "</g>\n";
  // The zero lines, where the range holds them, a little darker.
  if (x.low < 0 && x.high > 0) svg.line(x.at(0), top, x.at(0), bottom, "stroke=\"#a0a0a0\"");
  if (y.low < 0 && y.high > 0) svg.line(kLeft, y.at(0), kRight, y.at(0), "stroke=\"#a0a0a0\"");
  svg.out += "<rect x=\"" + px(kLeft) + "\" y=\"" + px(top) + "\" width=\"" + px(kRight - kLeft) +
             "\" height=\"" + px(bottom - top) +
             "\" fill=\"none\" stroke=\"#000\" stroke-width=\"1.2\"/>\n";
  svg.out += "<g class=\"ticks\" font-size=\"12\" fill=\"#000\">\n";
  for (int i = 0; i <= count_x && i <= 40; ++i) {
    double v = x.low + i * x.step, at = x.at(v);
    svg.line(at, bottom, at, bottom + 5, "stroke=\"#000\"");
    svg.text(at, bottom + 19, tick_label(v, x.step), "text-anchor=\"middle\"");
  }
  for (int i = 0; i <= count_y && i <= 40; ++i) {
    double v = y.low + i * y.step, at = y.at(v);
    svg.line(kLeft - 5, at, kLeft, at, "stroke=\"#000\"");
    svg.text(kLeft - 8, at + 4, tick_label(v, y.step), "text-anchor=\"end\"");
  }
  svg.out += "</g>\n";
  svg.text((kLeft + kRight) / 2, bottom + 40, x_title, "font-size=\"13\" text-anchor=\"middle\"");
  double mid = (top + bottom) / 2;
  svg.text(28, mid, y_title,
           "font-size=\"13\" text-anchor=\"middle\" transform=\"rotate(-90 28 " + px(mid) + ")\"");
}

struct Curve {
  const char* name;   // "low", "high"
  std::string volts;  // "2000 V"
  const char* colour;
  int slope_field, intercept_field, current_field, change_field;
};

struct End {
  double grid_voltage, current;
};

double grid_voltage(double slope, double intercept, float plate_current) {
  return slope * static_cast<double>(plate_current) + intercept;
}

// The numbers of the warnings that lie on the given line and fields (those
// named by a point are marked at their point instead).
std::vector<int> warnings_at(const std::vector<FileWarning>& warnings, int line,
                             std::initializer_list<int> fields) {
  std::vector<int> found;
  for (std::size_t w = 0; w < warnings.size(); ++w)
    if (warnings[w].point == 0 && warnings[w].place.line == line &&
        std::find(fields.begin(), fields.end(), warnings[w].place.field) != fields.end())
      found.push_back(static_cast<int>(w));
  return found;
}

// Those of `numbers` that belong to the tube whose warnings start at `first`.
std::vector<int> of_tube(std::vector<int> numbers, std::size_t first, std::size_t count) {
  std::erase_if(numbers, [&](int n) {
    return static_cast<std::size_t>(n) < first || static_cast<std::size_t>(n) >= first + count;
  });
  return numbers;
}

// A value of the table, or the sum of two (the high plate voltage's slope
// and value at 0 A), or a line's value at a point: at the table's four
// decimals, rounded to nearest, so that no double-precision noise shows.
std::string table_text(double value) {
  return value_text(rounded_to(value, 4));
}

std::string figures_text(const TubeFile& t) {
  return "\u00b5 = " + single_text(t.amplification_factor) + "    " +
         subscripted("C", "gk", " = " + single_text(t.cathode_grid_capacitance) + " pF    ") +
         subscripted("C", "gp", " = " + single_text(t.plate_grid_capacitance) + " pF    ") +
         "maximum dissipation: plate " + single_text(t.max_plate_dissipation) + " W, grid " +
         single_text(t.max_grid_dissipation) + " W";
}

// The same in less room, for a line of its own beside another tube's.
std::string short_figures_text(const TubeFile& t) {
  return "\u00b5 = " + single_text(t.amplification_factor) + "   " +
         subscripted("C", "gk", " = " + single_text(t.cathode_grid_capacitance) + " pF   ") +
         subscripted("C", "gp", " = " + single_text(t.plate_grid_capacitance) + " pF   ") +
         "dissipation " + single_text(t.max_plate_dissipation) + " W plate, " +
         single_text(t.max_grid_dissipation) + " W grid";
}

// Escaped SVG text cut into rows of at most `columns` characters at blanks
// (an entity counts as one character).
std::vector<std::string> wrapped(const std::string& escaped, std::size_t columns) {
  std::vector<std::string> rows;
  std::string row, word;
  std::size_t row_length = 0, word_length = 0;
  auto flush_word = [&] {
    if (row_length > 0 && row_length + 1 + word_length > columns) {
      rows.push_back(row);
      row.clear();
      row_length = 0;
    }
    if (row_length > 0) row += ' ', ++row_length;
    row += word;
    row_length += word_length;
    word.clear();
    word_length = 0;
  };
  for (std::size_t i = 0; i < escaped.size(); ++i) {
    char c = escaped[i];
    if (c == ' ') {
      flush_word();
      continue;
    }
    word += c;
    // One for each character: not for the rest of an entity or of a UTF-8 sequence.
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80 &&
        !(word.size() > 1 && word.find('&') != std::string::npos && word.back() != '&' &&
          word.find(';', word.rfind('&')) == std::string::npos))
      ++word_length;
  }
  flush_word();
  if (!row.empty() || rows.empty()) rows.push_back(row);
  return rows;
}

void start_end_legend(Svg& svg, double x, double y) {
  svg.out += "<circle cx=\"" + px(x) + "\" cy=\"" + px(y - 4) +
             "\" r=\"3.5\" fill=\"#444\" stroke=\"#444\" stroke-width=\"1.5\"/>\n"
             "<circle cx=\"" +
             px(x + 14) + "\" cy=\"" + px(y - 4) +
             "\" r=\"3.5\" fill=\"#fff\" stroke=\"#444\" stroke-width=\"1.5\"/>\n";
  svg.text(x + 24, y, "segment start, end");
}

void warning_badge(Svg& svg, double x, double y, const std::vector<int>& numbers,
                   const std::vector<FileWarning>& warnings) {
  for (std::size_t k = 0; k < numbers.size(); ++k) {
    int n = numbers[k];
    double cx = x + static_cast<double>(k) * 20, cy = y;
    const FileWarning& w = warnings[static_cast<std::size_t>(n)];
    std::string where = w.point == kEveryPoint ? "points 1-8"
                        : w.point > 0          ? "point " + std::to_string(w.point)
                                      : "line " + std::to_string(w.place.line) + ", field " +
                                            std::to_string(w.place.field);
    svg.out += "<g class=\"warning\"><title>warning " + std::to_string(n + 1) + ": " + where +
               ": " + svg_text(w.text) + "</title>";
    svg.out += "<path d=\"M" + px(cx) + " " + px(cy - 10) + " L" + px(cx + 9) + " " + px(cy + 6) +
               " L" + px(cx - 9) + " " + px(cy + 6) + " Z\" fill=\"" + kWarnColour +
               "\" stroke=\"#7a5c00\" stroke-width=\"1\"/>";
    svg.out += "<text x=\"" + px(cx) + "\" y=\"" + px(cy + 4.5) +
               "\" font-size=\"10\" font-weight=\"bold\" text-anchor=\"middle\">" +
               std::to_string(n + 1) + "</text></g>\n";
  }
}

}  // namespace

std::string svg_text(std::string_view code_page_437, std::size_t limit) {
  std::string shown = code_page_437_utf8(code_page_437, limit);
  std::string out;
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

std::string tube_plot_svg(const TubeFile& tube, const std::vector<FileWarning>& warnings) {
  return tube_plot_svg({PlottedTube{tube, warnings, ""}});
}

std::string tube_plot_svg(const std::vector<PlottedTube>& tubes) {
  const std::size_t count = tubes.size();
  const bool two = count > 1;
  // Every warning of every tube, numbered through.
  std::vector<FileWarning> all;
  std::vector<std::size_t> first_warning;
  for (const PlottedTube& p : tubes) {
    first_warning.push_back(all.size());
    all.insert(all.end(), p.warnings.begin(), p.warnings.end());
  }
  struct TubeCurves {
    Curve at[2];
  };
  std::vector<TubeCurves> curves;
  for (std::size_t k = 0; k < count; ++k) {
    const TubeFile& t = tubes[k].tube;
    curves.push_back(
        {{Curve{"low", single_text(t.plate_voltage_low) + " V", kColours[k][0], 3, 5, 7, 8},
          Curve{"high", single_text(t.plate_voltage_high) + " V", kColours[k][1], 4, 6, 9, 10}}});
  }

  // Both ends of every segment, at both plate voltages, in both panels.
  struct TubeEnds {
    End at[2][kSegments][2];
  };
  std::vector<TubeEnds> ends(count);
  for (std::size_t k = 0; k < count; ++k)
    for (int c = 0; c < 2; ++c)
      for (int i = 0; i < kSegments; ++i) {
        const TubeFileSegment& s = tubes[k].tube.segments[i];
        double slope = c == 0 ? s.row.slope_low : slope_high(s);
        double intercept = c == 0 ? s.row.intercept_low : intercept_high(s);
        double current = c == 0 ? s.row.adjusted_low : s.row.adjusted_high;
        double change = c == 0 ? s.row.adjusted_low_delta : s.row.adjusted_high_delta;
        ends[k].at[c][i][0] = {grid_voltage(slope, intercept, s.plate_current_start), current};
        ends[k].at[c][i][1] = {grid_voltage(slope, intercept, s.plate_current_end),
                               current + change};
      }

  constexpr double kInfinity = std::numeric_limits<double>::infinity();
  double eg_low = kInfinity, eg_high = -kInfinity, ib_low = 0, ib_high = -kInfinity;
  double ig_low = 0, ig_high = -kInfinity;
  for (std::size_t k = 0; k < count; ++k) {
    for (int c = 0; c < 2; ++c)
      for (int i = 0; i < kSegments; ++i)
        for (int e = 0; e < 2; ++e) {
          const End& end = ends[k].at[c][i][e];
          if (std::isfinite(end.grid_voltage)) {
            eg_low = std::min(eg_low, end.grid_voltage);
            eg_high = std::max(eg_high, end.grid_voltage);
          }
          if (std::isfinite(end.current)) {
            ig_low = std::min(ig_low, end.current);
            ig_high = std::max(ig_high, end.current);
          }
        }
    for (const TubeFileSegment& s : tubes[k].tube.segments)
      for (double ib : {double(s.plate_current_start), double(s.plate_current_end)}) {
        ib_low = std::min(ib_low, ib);
        ib_high = std::max(ib_high, ib);
      }
  }
  Axis x = nice_axis(eg_low, eg_high, kLeft, kRight);
  Axis y1 = nice_axis(ib_low, ib_high, kBottom1, kTop1);
  Axis y2 = nice_axis(ig_low, ig_high, kBottom2, kTop2);

  // The warnings listed at the foot, each wrapped to the picture's width.
  std::vector<std::vector<std::string>> listed;
  std::size_t listed_rows = 0;
  for (std::size_t k = 0; k < count; ++k)
    for (const FileWarning& w : tubes[k].warnings) {
      std::string where = (two ? svg_text(tubes[k].name) + ": " : std::string()) +
                          (w.point == kEveryPoint ? std::string("points 1-8")
                           : w.point > 0          ? "point " + std::to_string(w.point)
                                         : "line " + std::to_string(w.place.line) + ", field " +
                                               std::to_string(w.place.field));
      listed.push_back(wrapped(where + ": " + w.text, kWarningColumns));
      listed_rows += listed.back().size();
    }
  double warnings_top = kBottom2 + 78;
  double height =
      warnings_top + (all.empty() ? 0 : 22 + 18 * static_cast<double>(listed_rows)) + 16;

  Svg svg;
  svg.out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  svg.out += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + px(kWidth) + "\" height=\"" +
             px(height) + "\" viewBox=\"0 0 " + px(kWidth) + " " + px(height) +
             "\" font-family=\"" + kFont + "\" xml:space=\"preserve\">\n";
  {
    std::string title;
    for (std::size_t k = 0; k < count; ++k) {
      const TubeFile& t = tubes[k].tube;
      title += (k > 0 ? " and " : "") + svg_text(t.tube_name) + " (" + svg_text(t.cooling) + ")";
    }
    title += ": transfer characteristic at ";
    for (std::size_t k = 0; k < count; ++k)
      title += (k > 0 ? "; " : "") + curves[k].at[0].volts + " and " + curves[k].at[1].volts;
    svg.out += "<title>" + title + "</title>\n";
  }
  svg.out += "<rect width=\"100%\" height=\"100%\" fill=\"#fff\"/>\n";

  // Title and the tube's figures; warnings about them left of their line.
  constexpr std::size_t kTitleText = 48;
  if (!two) {
    const TubeFile& t = tubes[0].tube;
    svg.text(kLeft, 32,
             "<tspan font-weight=\"bold\">" + svg_text(t.tube_name, kTitleText) +
                 "</tspan>   cooling: " + svg_text(t.cooling, kTitleText),
             "font-size=\"19\"");
    svg.text(kLeft, 54,
             "transfer characteristic at " +
                 subscripted("E", "b",
                             " = " + curves[0].at[0].volts + " and " + curves[0].at[1].volts +
                                 " (maximum " + single_text(t.max_plate_voltage) + " V)"),
             "font-size=\"14\"");
    svg.text(kLeft, 74, figures_text(t), "font-size=\"12.5\" fill=\"#333\"");
    const std::initializer_list<int> lines_of_row[3] = {
        {16, 17, 18, 19}, {1, 2, 15}, {3, 4, 5, 13, 14}};
    for (int row = 0; row < 3; ++row) {
      std::vector<int> marked;
      for (int line : lines_of_row[row])
        for (int n : warnings_at(all, line, {1})) marked.push_back(n);
      std::sort(marked.begin(), marked.end());
      double right = kLeft - 16, x_first = right - 20 * static_cast<double>(marked.size());
      warning_badge(svg, x_first + 20, 27 + 21 * row, marked, all);
    }
  } else {
    svg.text(kLeft, 32,
             "<tspan font-weight=\"bold\">" + svg_text(tubes[0].tube.tube_name, kTitleText) +
                 "</tspan> and <tspan font-weight=\"bold\">" +
                 svg_text(tubes[1].tube.tube_name, kTitleText) +
                 "</tspan>: transfer characteristics",
             "font-size=\"19\"");
    for (std::size_t k = 0; k < count; ++k) {
      const TubeFile& t = tubes[k].tube;
      double row_y = 54 + 20 * static_cast<double>(k);
      svg.text(kLeft, row_y,
               "<tspan font-weight=\"bold\" fill=\"" + std::string(kColours[k][0]) + "\">" +
                   svg_text(t.tube_name, kTitleText) + "</tspan> (" +
                   svg_text(t.cooling, kTitleText) + "): " +
                   subscripted("E", "b",
                               " = " + curves[k].at[0].volts + " and " + curves[k].at[1].volts +
                                   " (maximum " + single_text(t.max_plate_voltage) + " V)   ") +
                   short_figures_text(t),
               "font-size=\"11.5\" fill=\"#333\"");
      std::vector<int> marked;
      for (int line : {1, 2, 3, 4, 5, 13, 14, 15, 16, 17, 18, 19})
        for (int n : warnings_at(all, line, {1}))
          if (static_cast<std::size_t>(n) >= first_warning[k] &&
              static_cast<std::size_t>(n) < first_warning[k] + tubes[k].warnings.size())
            marked.push_back(n);
      std::sort(marked.begin(), marked.end());
      double right = kLeft - 16, x_first = right - 20 * static_cast<double>(marked.size());
      warning_badge(svg, x_first + 20, row_y - 5, marked, all);
    }
  }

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
  svg.out += "<defs><clipPath id=\"panel1\"><rect x=\"" + px(kLeft - kMargin) + "\" y=\"" +
             px(kTop1 - kMargin) + "\" width=\"" + px(kRight - kLeft + 2 * kMargin) +
             "\" height=\"" + px(kBottom1 - kTop1 + 2 * kMargin) +
             "\"/></clipPath><clipPath id=\"panel2\"><rect x=\"" + px(kLeft - kMargin) + "\" y=\"" +
             px(kTop2 - kMargin) + "\" width=\"" + px(kRight - kLeft + 2 * kMargin) +
             "\" height=\"" + px(kBottom2 - kTop2 + 2 * kMargin) + "\"/></clipPath></defs>\n";

  std::string badges;   // drawn last, above every curve
  std::string numbers;  // the points' numbers, above the curves too
  for (int panel = 0; panel < 2; ++panel) {
    const Axis& y = panel == 0 ? y1 : y2;
    svg.out += std::string("<g class=\"") + (panel == 0 ? "plate-current" : "grid-current") +
               "\" clip-path=\"url(#panel" + std::to_string(panel + 1) + ")\">\n";
    for (std::size_t k = 0; k < count; ++k) {
      const TubeFile& t = tubes[k].tube;
      const std::string dash = k == 0 ? "" : " stroke-dasharray=\"7 3\"";
      for (int c = 0; c < 2; ++c) {
        const Curve& curve = curves[k].at[c];
        const std::string at_volts =
            "at " + curve.volts + (two ? " (" + svg_text(t.tube_name) + ")" : std::string());
        for (int i = 0; i < kSegments; ++i) {
          const TubeFileSegment& s = t.segments[i];
          int line = kFirstSegmentLine + i;
          const End& a = ends[k].at[c][i][0];
          const End& b = ends[k].at[c][i][1];
          double ya =
              panel == 0 ? y.at(static_cast<double>(s.plate_current_start)) : y.at(a.current);
          double yb = panel == 0 ? y.at(static_cast<double>(s.plate_current_end)) : y.at(b.current);
          double xa = x.at(a.grid_voltage), xb = x.at(b.grid_voltage);
          std::vector<int> marked = of_tube(
              panel == 0 ? warnings_at(all, line, {curve.slope_field, curve.intercept_field})
                         : warnings_at(all, line, {curve.current_field, curve.change_field}),
              first_warning[k], tubes[k].warnings.size());
          std::string d = "M";
          d += px(xa) + " " + px(ya) + " L" + px(xb) + " " + px(yb);
          if (!marked.empty())
            svg.out += "<path d=\"" + d + "\" stroke=\"" + kWarnColour +
                       "\" stroke-opacity=\"0.55\" stroke-width=\"10\" stroke-linecap=\"round\" "
                       "fill=\"none\"/>\n";
          std::string title = "segment " + std::to_string(i + 1) + " " + at_volts + ": ";
          if (panel == 0) {
            double slope = c == 0 ? s.row.slope_low : slope_high(s);
            double intercept = c == 0 ? s.row.intercept_low : intercept_high(s);
            title += "plate current " + single_text(s.plate_current_start) + " A to " +
                     single_text(s.plate_current_end) + " A, grid voltage " +
                     table_text(a.grid_voltage) + " V to " + table_text(b.grid_voltage) +
                     " V (slope " + table_text(slope) + " V/A, " + table_text(intercept) +
                     " V at 0 A)";
          } else {
            title += "adjusted grid current " + table_text(a.current) + " A to " +
                     table_text(b.current) + " A (change " +
                     table_text(c == 0 ? s.row.adjusted_low_delta : s.row.adjusted_high_delta) +
                     " A), grid voltage " + table_text(a.grid_voltage) + " V to " +
                     table_text(b.grid_voltage) + " V";
          }
          svg.out += "<path class=\"segment\" d=\"";
          svg.out += d;
          svg.out += "\" stroke=\"";
          svg.out += curve.colour;
          svg.out += "\" stroke-width=\"2\" fill=\"none\"" + dash + "><title>";
          svg.out += title;
          svg.out += "</title></path>\n";
          // The two ends; where the next segment starts elsewhere, both show.
          for (int e = 0; e < 2; ++e) {
            double cx = e == 0 ? xa : xb, cy = e == 0 ? ya : yb;
            svg.out +=
                "<circle cx=\"" + px(cx) + "\" cy=\"" + px(cy) + "\" r=\"3.5\" fill=\"" +
                (e == 0 ? std::string(curve.colour) : std::string("#fff")) + "\" stroke=\"" +
                curve.colour + "\" stroke-width=\"1.5\"><title>point " + std::to_string(i + 1 + e) +
                ", segment " + std::to_string(i + 1) + (e == 0 ? " start " : " end ") + at_volts +
                ": " +
                (panel == 0
                     ? "plate current " +
                           single_text(e == 0 ? s.plate_current_start : s.plate_current_end) + " A"
                     : "adjusted grid current " + table_text(e == 0 ? a.current : b.current) +
                           " A") +
                ", grid voltage " + table_text(e == 0 ? a.grid_voltage : b.grid_voltage) +
                " V</title></circle>\n";
          }
          // The points' numbers, beside the low plate voltage's curve.
          if (c == 0 && panel == 0) {
            for (int e = 0; e < (i == kSegments - 1 ? 2 : 1); ++e)
              // The second tube's below right, so that equal points keep both.
              numbers +=
                  "<text class=\"point-number\" x=\"" + px((e == 0 ? xa : xb) + (k == 0 ? -7 : 7)) +
                  // (below the point too where the legend would hide it)
                  "\" y=\"" +
                  px((e == 0 ? ya : yb) + (k == 0 && (e == 0 ? ya : yb) > kTop1 + 12 ? -6 : 14)) +
                  "\" font-size=\"10\" text-anchor=\"" + (k == 0 ? "end" : "start") + "\" fill=\"" +
                  curve.colour + "\">" + std::to_string(i + 1 + e) + "</text>\n";
          }
          if (!marked.empty()) {
            Svg badge;
            warning_badge(badge, (xa + xb) / 2 + 14, (ya + yb) / 2 - 12, marked, all);
            badges += badge.out;
          }
          if (panel == 0 && c == 0) {
            // Warnings about the plate currents: at the end they name.
            Svg badge;
            std::vector<int> start =
                of_tube(warnings_at(all, line, {1}), first_warning[k], tubes[k].warnings.size());
            std::vector<int> end =
                of_tube(warnings_at(all, line, {2}), first_warning[k], tubes[k].warnings.size());
            if (!start.empty()) warning_badge(badge, xa - 14, ya - 14, start, all);
            if (!end.empty()) warning_badge(badge, xb - 14, yb - 14, end, all);
            badges += badge.out;
          }
        }
      }
      // Warnings named by a point: at that point, on its curve and panel.
      for (std::size_t w = 0; w < tubes[k].warnings.size(); ++w) {
        const FileWarning& warning = tubes[k].warnings[w];
        if (warning.point < 1 || warning.point > kPoints) continue;
        bool on_panel = panel == 0 ? warning.value != PointValue::grid_current
                                   : warning.value == PointValue::grid_current;
        if (!on_panel) continue;
        int j = warning.point - 1, c = warning.plate < 0 ? 0 : warning.plate;
        int i = std::min(j, kSegments - 1), e = j == kPoints - 1 ? 1 : 0;
        const End& end = ends[k].at[c][i][e];
        const TubeFileSegment& s = t.segments[i];
        double cx = x.at(end.grid_voltage);
        double cy =
            panel == 0
                ? y.at(static_cast<double>(e == 0 ? s.plate_current_start : s.plate_current_end))
                : y.at(end.current);
        Svg badge;
        warning_badge(badge, cx + 14, cy - 12, {static_cast<int>(first_warning[k] + w)}, all);
        badges += badge.out;
      }
    }
    svg.out += "</g>\n";
  }
  svg.out += numbers;
  svg.out += badges;
  // Warnings about a whole line of points: by the heading of its panel.
  for (int panel = 0; panel < 2; ++panel) {
    std::vector<int> marked;
    for (std::size_t n = 0; n < all.size(); ++n)
      if (all[n].point == kEveryPoint && (all[n].value == PointValue::grid_current) == (panel == 1))
        marked.push_back(static_cast<int>(n));
    warning_badge(svg, kLeft - 16, (panel == 0 ? kTop1 : kTop2) - 14, marked, all);
  }

  // The legend above the panel, where no curve can hide it.
  svg.out += "<g class=\"legend\" font-size=\"12\">\n";
  if (!two) {
    double lx = kRight - 420, ly = kTop1 - 10;
    for (int c = 0; c < 2; ++c) {
      double at = lx + 130 * c;
      svg.line(at, ly - 4, at + 28, ly - 4,
               std::string("stroke=\"") + curves[0].at[c].colour + "\" stroke-width=\"2\"");
      svg.out += "<circle cx=\"" + px(at + 14) + "\" cy=\"" + px(ly - 4) + "\" r=\"3.5\" fill=\"" +
                 curves[0].at[c].colour + "\"/>\n";
      svg.text(at + 34, ly, subscripted("E", "b", " = " + curves[0].at[c].volts));
    }
    start_end_legend(svg, lx + 266, ly);
  } else {
    // Each tube and plate voltage; the start and end marks by the lower panel.
    double lx = kRight - 500, ly = kTop1 - 10;
    for (std::size_t k = 0; k < count; ++k)
      for (int c = 0; c < 2; ++c) {
        double at = lx + 125 * static_cast<double>(2 * k + static_cast<std::size_t>(c));
        svg.line(at, ly - 4, at + 24, ly - 4,
                 std::string("stroke=\"") + curves[k].at[c].colour + "\" stroke-width=\"2\"" +
                     (k == 0 ? "" : " stroke-dasharray=\"7 3\""));
        svg.out += "<circle cx=\"" + px(at + 12) + "\" cy=\"" + px(ly - 4) +
                   "\" r=\"3.5\" fill=\"" + curves[k].at[c].colour + "\"/>\n";
        svg.text(at + 29, ly, svg_text(tubes[k].tube.tube_name, 9) + " " + curves[k].at[c].volts);
      }
    start_end_legend(svg, kRight - 154, kTop2 - 10);
  }
  svg.out += "</g>\n";

  if (!all.empty()) {
    svg.text(kLeft, warnings_top, "warnings", "font-size=\"13\" font-weight=\"bold\"");
    double row = warnings_top + 20;
    for (std::size_t n = 0; n < all.size(); ++n) {
      warning_badge(svg, kLeft + 10, row - 4, {static_cast<int>(n)}, all);
      for (const std::string& piece : listed[n]) {
        svg.text(kLeft + 26, row, piece, "font-size=\"12\"");
        row += 18;
      }
    }
  }
  svg.out += "</svg>\n";
  return svg.out;
}

}  // namespace kestrin
