// SPDX-License-Identifier: MIT
#include "app/plot/plot_page.h"

#include <algorithm>
#include <span>

#include "console/numbers/number_text.h"

namespace kestrin {
namespace {

// Builds what surrounds a page's panels as strings of SVG. numbered_warnings joins the tubes'
// warnings into one list, and an index into that list is what every other function passes around.
// page_heading picks from it the warnings whose file lines a heading row shows and puts their
// triangles left of that row. page_document comes last: it adds the list at the foot, works out
// the height from it and wraps the collected drawing in the document.
constexpr std::size_t kTitleText = 48;

// The result holds tspan markup from subscripted, so it goes into a text element as it is and must
// not be escaped again.
std::string figures_text(const TubeFile& t) {
  return "\u00b5 = " + plot_number_text(t.amplification_factor) + "    " +
         subscripted("C", "gk", " = " + plot_number_text(t.cathode_grid_capacitance) + " pF    ") +
         subscripted("C", "gp", " = " + plot_number_text(t.plate_grid_capacitance) + " pF    ") +
         "maximum dissipation: plate " + plot_number_text(t.max_plate_dissipation) + " W, grid " +
         plot_number_text(t.max_grid_dissipation) + " W";
}

std::string plate_voltages_text(const TubeFile& t) {
  return subscripted("E", "b",
                     " = " + plot_number_text(t.plate_voltage_low) + " V and " +
                         plot_number_text(t.plate_voltage_high) + " V (maximum " +
                         plot_number_text(t.max_plate_voltage) + " V)");
}

// The lines each heading row stands for: the texts (with the place after
// the last line, where a DOS end-of-file mark is), the plate voltages, the
// other single values.
constexpr int kTextLines[] = {line_of(&TubeFile::tube_name), line_of(&TubeFile::cooling),
                              line_of(&TubeFile::closing_text), kTubeFileLines + 1};
// These three tables decide beside which row a warning appears; a line number put in two of them
// would show its warning at both rows.
constexpr int kVoltageLines[] = {line_of(&TubeFile::plate_voltage_low),
                                 line_of(&TubeFile::plate_voltage_high),
                                 line_of(&TubeFile::max_plate_voltage)};
constexpr int kFigureLines[] = {
    line_of(&TubeFile::amplification_factor), line_of(&TubeFile::cathode_grid_capacitance),
    line_of(&TubeFile::plate_grid_capacitance), line_of(&TubeFile::max_plate_dissipation),
    line_of(&TubeFile::max_grid_dissipation)};

// The tube's warnings about the given lines (field 1: the line's one value),
// in their order.
std::vector<int> line_warnings(const NumberedWarnings& w, std::size_t first, std::size_t count,
                               std::span<const int> lines, std::span<const int> more = {}) {
  // An empty span matches nothing, so leaving out `more` adds no lines.
  const auto among = [](std::span<const int> some, int line) {
    return std::find(some.begin(), some.end(), line) != some.end();
  };
  std::vector<int> found;
  // The tube's warnings are one unbroken run in w.all, and the numbers returned count through the
  // whole list, not through the tube. With first 3 and count 2, indices 3 and 4 are looked at. A
  // warning that names a point is passed over here.
  for (std::size_t n = first; n < first + count; ++n)
    if (w.all[n].point == 0 && w.all[n].place.field == 1 &&
        (among(lines, w.all[n].place.line) || among(more, w.all[n].place.line)))
      found.push_back(static_cast<int>(n));
  return found;
}

// A heading row: its text, and warnings about its lines left of it.
void heading_row(Svg& svg, Layout& layout, double y, double size, const std::string& text,
                 const std::string& attributes, const std::vector<int>& marked,
                 const NumberedWarnings& warnings) {
  layout.text(svg, kPageLeft, y, size, Anchor::start, text, attributes);
  // The row of triangles ends 10 left of the text however many there are, since its centre moves
  // with its width. Two triangles are 40 wide, so the centre is 96 - 10 - 20 = 66 and they reach
  // from 46 to 86. Taking 0.3 of the font size from the base line brings them level with the
  // middle of the letters.
  double width = kBadgeWidth * static_cast<double>(marked.size());
  warning_badges(svg, layout, kPageLeft - 10 - width / 2, y - size * 0.3, marked, warnings);
}

}  // namespace

std::string plot_number_text(float value) {
  return std::string(
      record_number_text(number_text(static_cast<double>(value), NumberKind::single_precision)));
}

// The order matters: tube by tube, each tube's warnings together and in their own order.
// line_warnings here and TransferTube::first_warning find a tube's warnings by a start and a
// count, so sorting or merging the list would give them another tube's entries.
NumberedWarnings numbered_warnings(const std::vector<PlottedTube>& tubes) {
  NumberedWarnings w;
  for (const PlottedTube& p : tubes)
    for (const FileWarning& f : p.warnings) {
      w.all.push_back(f);
      // Both vectors grow together, so one index serves for both. The name is escaped here, once,
      // and can be written into SVG text as it stands.
      w.tube_of.push_back(tubes.size() > 1 ? svg_escaped(p.name) : "");
    }
  return w;
}

double page_heading(Svg& svg, Layout& layout, const std::vector<PlottedTube>& tubes,
                    const NumberedWarnings& warnings, const std::string& kind,
                    const std::string& kind_of_two) {
  if (tubes.size() == 1) {
    const TubeFile& t = tubes[0].tube;
    // With a single tube its warnings are the whole list, so the run starts at 0.
    std::size_t count = tubes[0].warnings.size();
    heading_row(svg, layout, 32, 19,
                "<tspan font-weight=\"bold\">" + svg_text(t.tube_name, kTitleText) +
                    "</tspan>   cooling: " + svg_text(t.cooling, kTitleText),
                "", line_warnings(warnings, 0, count, kTextLines), warnings);
    heading_row(svg, layout, 54, 14, kind + " at " + plate_voltages_text(t), "",
                line_warnings(warnings, 0, count, kVoltageLines), warnings);
    heading_row(svg, layout, 74, 12.5, figures_text(t), "fill=\"#333\"",
                line_warnings(warnings, 0, count, kFigureLines), warnings);
    // The base lines of the three rows are 32, 54 and 74; this is the next free one.
    return 96;
  }
  std::string names;
  for (std::size_t k = 0; k < tubes.size(); ++k)
    names += (k > 0 ? " and " : "") + std::string("<tspan font-weight=\"bold\">") +
             svg_text(tubes[k].tube.tube_name, kTitleText) + "</tspan>";
  layout.text(svg, kPageLeft, 32, 19, Anchor::start, names + ": " + kind_of_two);
  // `first` counts the warnings of the tubes already done. It shares the double declaration with y
  // and is turned back into an index below; whole numbers of this size are exact in a double.
  double y = 54, first = 0;
  for (const PlottedTube& p : tubes) {
    const TubeFile& t = p.tube;
    std::size_t count = p.warnings.size(), from = static_cast<std::size_t>(first);
    // Name, cooling and plate voltages share one row here, so the warnings about both groups of
    // lines are gathered beside it.
    heading_row(svg, layout, y, 12.5,
                "<tspan font-weight=\"bold\">" + svg_text(t.tube_name, kTitleText) + "</tspan> (" +
                    svg_text(t.cooling, kTitleText) + "): " + plate_voltages_text(t),
                "fill=\"#333\"", line_warnings(warnings, from, count, kVoltageLines, kTextLines),
                warnings);
    heading_row(svg, layout, y + 18, 12, figures_text(t), "fill=\"#333\"",
                line_warnings(warnings, from, count, kFigureLines), warnings);
    // Each tube takes 40: its two rows 18 apart and a gap. The second tube's rows are at 94 and
    // 112, and with two tubes 134 is returned.
    y += 40;
    first += static_cast<double>(count);
  }
  return y;
}

// Made for a title element, which holds plain characters, so there is no tspan in it. The names
// are not cut to kTitleText as they are in the heading.
std::string page_title(const std::vector<PlottedTube>& tubes, const std::string& kind) {
  std::string title;
  for (std::size_t k = 0; k < tubes.size(); ++k) {
    const TubeFile& t = tubes[k].tube;
    title += (k > 0 ? " and " : "") + svg_text(t.tube_name) + " (" + svg_text(t.cooling) + ")";
  }
  title += ": " + kind + " at ";
  // The voltage pairs follow the order of the names above, which is how a reader matches them.
  for (std::size_t k = 0; k < tubes.size(); ++k)
    title += (k > 0 ? "; " : "") + plot_number_text(tubes[k].tube.plate_voltage_low) + " V and " +
             plot_number_text(tubes[k].tube.plate_voltage_high) + " V";
  return title;
}

std::string page_document(Svg& drawing, Layout& layout, const NumberedWarnings& warnings,
                          double width, double list_top, const std::string& title) {
  double list_width = width - kPageLeft - 16;
  // The list must be drawn before drawing.out is copied below, or it would be missing from the
  // document.
  warning_list(drawing, layout, kPageLeft, list_top, list_width, warnings);
  // Without warnings nothing stands at list_top, so the page ends 12 above it; otherwise it ends
  // 16 below the list.
  double height = warnings.all.empty()
                      ? list_top - 12
                      : list_top + warning_list_height(warnings, list_width - 26) + 16;
  std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  // The size is known only now, which is why the elements were collected first and the opening tag
  // is written around them. xml:space="preserve" keeps the runs of blanks that space out the
  // heading's texts; by default SVG would draw each run as one blank.
  out += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + px(width) + "\" height=\"" +
         px(height) + "\" viewBox=\"0 0 " + px(width) + " " + px(height) +
         "\" font-family=\"DejaVu Sans, Helvetica, Arial, sans-serif\" xml:space=\"preserve\">\n";
  out += "<title>" + title + "</title>\n";
  // SVG paints in document order, so the white ground has to come before the drawing.
  out += "<rect width=\"100%\" height=\"100%\" fill=\"#fff\"/>\n";
  return out + drawing.out + "</svg>\n";
}

}  // namespace kestrin
