// SPDX-License-Identifier: MIT
#include "app/plot/plate_curves.h"

#include <algorithm>
#include <cmath>

#include "app/plot/plot_page.h"
#include "app/tube_check/tube_checks.h"
#include "app/tube_check/tube_points.h"

namespace kestrin {
namespace {

// Draws the plate characteristics of one tube into a panel: plate current over plate voltage, one
// curve for each of a set of round grid voltages. plate_ranges gives the ends of the axes.
// draw_plate_curves then draws the model's curves, the limit lines and last the typed points,
// which so lie on top. The curves and limits do not place their labels but append them to a shared
// list, each with a first position and others to fall back on, while the points claim their space
// in the layout.
constexpr const char* kDissipationColour = "#b91c1c";
constexpr const char* kLimitColour = "#555";
// Samples along the plate voltage: fine enough that the knee reads smooth.
constexpr int kSamples = 200;

// The file stores currents by segment, not by point: point j is the start of segment j, and the
// last point, which starts no segment, is the end of the last one.
double typed_plate_current(const TransferTube& t, int j) {
  const TubeFile& f = t.plotted->tube;
  return static_cast<double>(j < kSegments ? f.segments[j].plate_current_start
                                           : f.segments[kSegments - 1].plate_current_end);
}

// The volts as a label: "−2.5 V".
std::string volts_label(double v) {
  // Only a leading hyphen becomes a minus sign; one within an exponent would stay.
  std::string s = value_text(rounded_to(v, 4));
  if (s[0] == '-') s.replace(0, 1, "\u2212");
  return s + " V";
}

// Samples the model from 0 V to the right edge and cuts the curve into path pieces: solid where
// the model lies within the measured range, dashed where it is extrapolated. run holds the piece
// being built, last the previous point, and run_solid the style of the piece.
void draw_curve(Svg& svg, const Panel& p, const PlateTube& t, double eg,
                std::vector<PendingLabel>& labels) {
  const TubeFile& f = t.points.plotted->tube;
  double low = static_cast<double>(f.plate_voltage_low);
  double high = static_cast<double>(f.plate_voltage_high);
  double least = typed_plate_current(t.points, 0),
         most = typed_plate_current(t.points, kPoints - 1);
  const char* colour = kCurveColours[t.points.index][0];
  std::string run, last;
  bool run_solid = false;
  std::vector<std::pair<double, double>> shown;  // the points inside the panel
  auto flush = [&] {
    // A piece without a line segment, a lone starting point or nothing at all, would draw nothing,
    // so it is left out.
    if (run.find(" L") == std::string::npos) return;
    svg.out += "<path class=\"model\" d=\"" + run + "\" stroke=\"" + colour +
               "\" stroke-width=\"1.6\" fill=\"none\"" +
               (run_solid ? "" : " stroke-dasharray=\"5 4\" stroke-opacity=\"0.8\"") +
               "><title>grid voltage " + value_text(rounded_to(eg, 4)) + " V: the model" +
               (run_solid ? "" : ", extrapolated") + "</title></path>\n";
  };
  // The measured plate voltages among the samples, so that the solid part
  // ends exactly there; a step is solid when both its ends are.
  std::vector<double> volts;
  // On an axis that ends at 330 V the samples are 1.65 V apart.
  for (int k = 0; k <= kSamples; ++k) volts.push_back(p.x.high * k / kSamples);
  volts.insert(volts.end(), {low, high});
  std::sort(volts.begin(), volts.end());
  bool last_solid = false;
  for (std::size_t k = 0; k < volts.size(); ++k) {
    double eb = volts[k];
    // The measured voltages were added without regard to the axis, so one off the panel is dropped
    // here.
    if (!(eb >= 0 && eb <= p.x.high)) continue;
    double ib = tube_model::koren_plate_current(t.law, eg, eb);
    // Keeps a value that is not finite out of the path's coordinates.
    if (!std::isfinite(ib)) ib = 0;
    ib = std::min(ib, p.y.high * 1.5);  // beyond the top the clip hides it
    // Inside the measured range in both directions. The current has a tenth of a percent to spare,
    // so that a model passing very close to the first or last typed point still counts.
    bool here = eb >= low && eb <= high && ib >= least * 0.999 && ib <= most * 1.001;
    std::string at = px(p.x.at(eb)) + " " + px(p.y.at(ib));
    bool solid = here && last_solid;
    if (last.empty()) {
      // The first point has no step before it. The second sets the style of the piece, and only
      // from the third on can a change of style end one.
      run = "M" + at;
    } else if (run.find(" L") != std::string::npos && solid != run_solid) {
      // Each piece starts where the last ended, so the curve stays whole.
      flush();
      run.assign(1, 'M').append(last).append(" L").append(at);
      run_solid = solid;
    } else {
      run += " L" + at;
      run_solid = solid;
    }
    last = at;
    last_solid = here;
    if (ib <= p.y.high) shown.emplace_back(p.x.at(eb), p.y.at(ib));
  }
  flush();
  // With no point under the top edge there is no place for a label; past this line size() - 1
  // below cannot wrap round.
  if (shown.empty()) return;
  // By the end where it leaves the panel, or else farther down the curve.
  PendingLabel label{shown.back().first, shown.back().second, p.area, {}, volts_label(eg), colour,
                     "grid-voltage"};
  for (double share : {0.85, 0.7, 0.55, 0.4})
    label.elsewhere.push_back(
        shown[static_cast<std::size_t>(share * static_cast<double>(shown.size() - 1))]);
  label.optional = true;
  labels.push_back(label);
}

void draw_limits(Svg& svg, const Panel& p, const TubeFile& f, std::vector<PendingLabel>& labels) {
  const Box& a = p.area;
  double pd = static_cast<double>(f.max_plate_dissipation);
  if (pd > 0 && std::isfinite(pd)) {
    std::string d;
    // The hyperbola starts where it meets the top edge: 10 W under a top of 0.06 A gives 166.7 V.
    // The second bound keeps the start, and so the divisor in pd / eb, away from 0. With 25 W the
    // start would be 416.7 V; on an axis to 330 V the loop then adds nothing and d stays empty.
    double from = std::max(pd / p.y.high, p.x.high / kSamples);
    for (int k = 0; k <= kSamples && from < p.x.high; ++k) {
      double eb = from + (p.x.high - from) * k / kSamples;
      d += (k == 0 ? "M" : " L") + px(p.x.at(eb)) + " " + px(p.y.at(pd / eb));
    }
    if (!d.empty()) {
      svg.out += "<path class=\"dissipation\" d=\"" + d + "\" stroke=\"" + kDissipationColour +
                 "\" stroke-width=\"1.8\" fill=\"none\"/>\n";
      // Along the hyperbola, where there is room.
      auto at = [&](double share) {
        double eb = from + (p.x.high - from) * share;
        return std::pair<double, double>(p.x.at(eb), p.y.at(pd / eb));
      };
      PendingLabel label{at(0.7).first,
                         at(0.7).second,
                         a,
                         {},
                         "maximum dissipation " + plot_number_text(f.max_plate_dissipation) + " W",
                         kDissipationColour,
                         "limit"};
      label.elsewhere = {at(0.85), at(0.5), at(0.3)};
      label.optional = true;
      labels.push_back(label);
    }
  }
  struct Mark {
    float volts;
    const char* text;
    const char* colour;
    const char* dash;
  };
  for (const Mark& m : {Mark{f.max_plate_voltage, "maximum ", kLimitColour, "6 3"},
                        Mark{f.plate_voltage_low, "measured ", "#6b7280", "2 3"},
                        Mark{f.plate_voltage_high, "measured ", "#6b7280", "2 3"}}) {
    double eb = static_cast<double>(m.volts);
    // A voltage on the panel's side edges or outside them gets no line. Written as a negated test,
    // it also turns away a NaN.
    if (!(eb > p.x.low && eb < p.x.high)) continue;
    svg.line(p.x.at(eb), a.y0, p.x.at(eb), a.y1,
             std::string("class=\"plate-voltage\" stroke=\"") + m.colour +
                 "\" stroke-width=\"1.2\" stroke-dasharray=\"" + m.dash + "\"");
    // Above the frame, or else inside it at its top or foot.
    PendingLabel label{p.x.at(eb),
                       a.y0 - 8,
                       {a.x0, a.y0 - 24, a.x1, a.y1},
                       {},
                       m.text + plot_number_text(m.volts) + " V",
                       m.colour,
                       "limit"};
    label.elsewhere = {{p.x.at(eb), a.y0 + 12}, {p.x.at(eb), a.y1 - 12}};
    label.optional = true;
    labels.push_back(label);
  }
}

void draw_points(Svg& svg, Layout& layout, const Panel& p, const PlateTube& t) {
  const TubeFile& f = t.points.plotted->tube;
  for (int c = 0; c < 2; ++c) {
    double eb = static_cast<double>(c == 0 ? f.plate_voltage_low : f.plate_voltage_high);
    for (int j = 0; j < kPoints; ++j) {
      // Both columns share the typed plate current of point j; only the grid voltage differs
      // between the low and the high plate voltage.
      double ib = typed_plate_current(t.points, j), eg = t.points.grid_voltage[c][j];
      double x = p.x.at(eb), y = p.y.at(ib);
      svg.circle(x, y, 3.5,
                 "class=\"typed-point\" fill=\"" + std::string(kCurveColours[t.points.index][c]) +
                     "\" stroke=\"#fff\" stroke-width=\"1\"",
                 "point " + std::to_string(j + 1) + " at " +
                     plot_number_text(static_cast<float>(eb)) + " V: plate current " +
                     value_text(ib) + " A at grid voltage " + value_text(eg) +
                     " V as typed; the model draws " +
                     value_text(rounded_to(tube_model::koren_plate_current(t.law, eg, eb), 4)) +
                     " A there");
      // The dot reaches 4 from its centre, its radius of 3.5 and half its stroke; the box leaves a
      // little more.
      layout.take(Box{x, y, x, y}.grown(4.5));
    }
  }
}

}  // namespace

std::vector<double> curve_grid_voltages(const TransferTube& tube) {
  double low = tube.grid_voltage[0][0], high = low;
  for (int c = 0; c < 2; ++c)
    for (int j = 0; j < kPoints; ++j)
      if (std::isfinite(tube.grid_voltage[c][j])) {
        low = std::min(low, tube.grid_voltage[c][j]);
        high = std::max(high, tube.grid_voltage[c][j]);
      }
  if (!std::isfinite(high - low)) return {};
  // Voltages that are all but equal get a single curve. A span of 0 would send log10 to minus
  // infinity below.
  if (!(high - low > 1e-9)) return {low};
  // The largest of 1, 2, 2.5 and 5 times a power of ten not above a fifth of
  // the span: five to ten steps.
  double fifth = (high - low) / 5, power = std::pow(10, std::floor(std::log10(fifth)));
  // The factors rise, so the last one that fits wins. For a span of 20 V, fifth is 4 and power 1:
  // 2 and 2.5 fit, 5 does not, and the step is 2.5 V. The small tolerance lets a factor that
  // equals the fifth pass despite rounding.
  double step = power;
  for (double m : {2.0, 2.5, 5.0})
    if (m * power <= fifth * (1 + 1e-9)) step = m * power;
  // From -21 V to -1 V in steps of 2.5 V, k runs from -9 to 0, giving ten curves from -22.5 V to 0
  // V. The 1e-9 terms keep an end that is itself a multiple of the step from gaining a further
  // curve through rounding. The limit of 16 bounds the loop whatever the voltages.
  std::vector<double> volts;
  // One curve beyond each end, so that every point lies between two.
  for (double k = std::floor(low / step + 1e-9);
       k <= std::ceil(high / step - 1e-9) && volts.size() < 16; ++k)
    volts.push_back(k * step == 0 ? 0 : k * step);
  return volts;
}

// The axes end a little beyond the data: limits of 300 V and 0.05 A give 330 V and 0.06 A. The
// floors of 1 V and 1e-9 A keep both ends above zero for a tube whose values are all 0, since
// positions and the hyperbola's start are worked out from them.
PlateRanges plate_ranges(const TransferTube& tube) {
  const TubeFile& f = tube.plotted->tube;
  double most_voltage = std::max(
      {static_cast<double>(f.max_plate_voltage), static_cast<double>(f.plate_voltage_high), 1.0});
  double most_current = 0;
  for (int j = 0; j < kPoints; ++j)
    most_current = std::max(most_current, typed_plate_current(tube, j));
  return {most_voltage * 1.1, std::max(most_current, 1e-9) * 1.2};
}

void draw_plate_curves(Svg& svg, Layout& layout, const Panel& panel, const PlateTube& tube,
                       std::vector<PendingLabel>& labels) {
  for (double eg : curve_grid_voltages(tube.points)) draw_curve(svg, panel, tube, eg, labels);
  draw_limits(svg, panel, tube.points.plotted->tube, labels);
  draw_points(svg, layout, panel, tube);
}

}  // namespace kestrin
