// SPDX-License-Identifier: MIT
#include "app/plot/plot_panel.h"

#include <algorithm>

namespace kestrin {
namespace {

// The marks of points on the frame stay whole.
constexpr double kClipMargin = 6;

// The last tick counts too, hence `<=`. The labels are measured at kTickFont, the size draw_panel
// writes them in; the two must stay the same for the margin to fit.
double widest_label(const Axis& axis) {
  double widest = 0;
  for (int i = 0; i <= axis.ticks(); ++i)
    widest = std::max(widest, text_width(axis.label(i), kTickFont));
  return widest;
}

void draw_grid(Svg& svg, const Panel& p) {
  const Box& a = p.area;
  svg.out += "<g class=\"grid\" stroke=\"#d8d8d8\" stroke-width=\"1\">\n";
  // The first and the last tick are left out, as the frame is drawn there.
  for (int i = 1; i < p.x.ticks(); ++i)
    svg.line(p.x.at(p.x.tick(i)), a.y0, p.x.at(p.x.tick(i)), a.y1, "");
  for (int i = 1; i < p.y.ticks(); ++i)
    svg.line(a.x0, p.y.at(p.y.tick(i)), a.x1, p.y.at(p.y.tick(i)), "");
  svg.out += "</g>\n";
  // The zero lines, where the range holds them, a little darker.
  if (p.x.low < 0 && p.x.high > 0) svg.line(p.x.at(0), a.y0, p.x.at(0), a.y1, "stroke=\"#a0a0a0\"");
  // Both comparisons are strict: a range that starts or ends at zero gets no darker line.
  if (p.y.low < 0 && p.y.high > 0) svg.line(a.x0, p.y.at(0), a.x1, p.y.at(0), "stroke=\"#a0a0a0\"");
  // The frame comes after the grid so that it covers the ends of the grid lines.
  svg.out += "<rect x=\"" + px(a.x0) + "\" y=\"" + px(a.y0) + "\" width=\"" + px(a.x1 - a.x0) +
             "\" height=\"" + px(a.y1 - a.y0) +
             "\" fill=\"none\" stroke=\"#000\" stroke-width=\"1.2\"/>\n";
}

}  // namespace

// From the frame outwards: 8 to the labels, the widest label, 10 to the turned title, the title's
// height, 8 to spare. A widest label of 30 gives 69. draw_panel uses the same 8 and 10, so change
// them together.
double left_margin(const Axis& y) {
  return 8 + widest_label(y) + 10 + kTitleFont + 8;
}

double draw_panel(Svg& svg, Layout& layout, const Panel& p, const std::string& x_title,
                  const std::string& y_title, const std::string& heading) {
  const Box& a = p.area;
  // The grid goes first, so that ticks, texts and curves are painted over it.
  draw_grid(svg, p);
  svg.out += "<g class=\"ticks\" fill=\"#000\">\n";
  for (int i = 0; i <= p.x.ticks(); ++i) {
    double at = p.x.at(p.x.tick(i));
    svg.line(at, a.y1, at, a.y1 + 5, "stroke=\"#000\"");
    layout.text(svg, at, a.y1 + 19, kTickFont, Anchor::middle, p.x.label(i));
  }
  for (int i = 0; i <= p.y.ticks(); ++i) {
    double at = p.y.at(p.y.tick(i));
    svg.line(a.x0 - 5, at, a.x0, at, "stroke=\"#000\"");
    layout.text(svg, a.x0 - 8, at + 4, kTickFont, Anchor::end, p.y.label(i));
  }
  svg.out += "</g>\n";
  layout.text(svg, (a.x0 + a.x1) / 2, a.y1 + 40, kTitleFont, Anchor::middle, x_title);
  // The y title turned, clear of the widest label.
  double mid = (a.y0 + a.y1) / 2, tx = a.x0 - 8 - widest_label(p.y) - 10;
  // Written without the layout, which would be told of an upright text; the box is taken by hand
  // below.
  svg.text(tx, mid, kTitleFont, Anchor::middle, y_title,
           "transform=\"rotate(-90 " + px(tx) + " " + px(mid) + ")\"");
  // Turned by -90 degrees, the text's length runs up the page and its letters' tops point left. So
  // the box is text_width high around `mid`, with the larger share of the font size left of tx.
  double half = text_width(y_title, kTitleFont) / 2;
  layout.take({tx - kTitleFont * 0.8, mid - half, tx + kTitleFont * 0.22, mid + half});
  layout.text(svg, a.x0, a.y0 - 10, kTitleFont, Anchor::start, heading, "font-weight=\"bold\"",
              true);
  // Nothing else may be placed over the frame's edges or the ticks.
  layout.take({a.x0 - 5, a.y1 - 1, a.x1 + 1, a.y1 + 5});
  // The id names both the clip path and the group's class, so two panels in one document need
  // different ids.
  svg.out += "<defs><clipPath id=\"" + p.id + "\"><rect x=\"" + px(a.x0 - kClipMargin) + "\" y=\"" +
             px(a.y0 - kClipMargin) + "\" width=\"" + px(a.x1 - a.x0 + 2 * kClipMargin) +
             "\" height=\"" + px(a.y1 - a.y0 + 2 * kClipMargin) + "\"/></clipPath></defs>\n";
  svg.out += "<g class=\"" + p.id + "\" clip-path=\"url(#" + p.id + ")\">\n";
  // Measured as bold, the way the heading was written above.
  return a.x0 + text_width(heading, kTitleFont, true);
}

}  // namespace kestrin
