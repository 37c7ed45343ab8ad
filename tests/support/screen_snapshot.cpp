// SPDX-License-Identifier: MIT
#include "support/screen_snapshot.h"

#include <cstdio>
#include <sstream>

namespace kestrin::testing {

namespace {

// Turns a terminal screen into comparable text cells, finds the first difference between two such
// screens, and stores a series of them as lines that can be read back. A snapshot holds its cells
// row by row, and the 1-based at() is how both comparing and writing reach them. Writing leaves
// out rows equal to those of the screen before, so reading has to carry one working screen forward
// from header to header. The writer's row format and the parsing helpers must change together,
// because the reader rejects a row that doesn't fill the width exactly.
std::string attribute_token(const ShownCell& cell) {
  return cell.foreground + "." + cell.background + (cell.blink ? "*" : "");
}

std::string row_text(const ScreenSnapshot& s, int row) {
  std::string text;
  for (int c = 1; c <= s.columns; ++c) text += s.at(row, c).text;
  return text;
}

// Run-length encodes the row. Three default cells followed by 77 blinking ones of colour 7 on 1
// give "3:-.- 77:7.1*".
std::string row_attributes(const ScreenSnapshot& s, int row) {
  std::string out;
  int c = 1;
  while (c <= s.columns) {
    std::string token = attribute_token(s.at(row, c));
    int run = 1;
    while (c + run <= s.columns && attribute_token(s.at(row, c + run)) == token) ++run;
    if (!out.empty()) out += ' ';
    out += std::to_string(run) + ":" + token;
    c += run;
  }
  return out;
}

// Compares strictly, foreground and blink of blanks included, so that a skipped row is exactly the
// earlier one. Both screens need the same width.
bool same_row(const ScreenSnapshot& a, const ScreenSnapshot& b, int row) {
  for (int c = 1; c <= a.columns; ++c)
    if (!(a.at(row, c) == b.at(row, c))) return false;
  return true;
}

// The cells of a row's text: one UTF-8 character each.
bool split_cells(const std::string& text, int columns, std::vector<std::string>& cells) {
  cells.clear();
  std::size_t i = 0;
  while (i < text.size()) {
    auto lead = static_cast<unsigned char>(text[i]);
    // The lead byte gives the length: 0xC3 starts two bytes, 0xE2 three. Without the unsigned cast
    // above, a negative char would pass as ASCII.
    std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    if (i + length > text.size()) return false;
    cells.push_back(text.substr(i, length));
    i += length;
  }
  return static_cast<int>(cells.size()) == columns;
}

bool parse_attributes(const std::string& text, int columns, std::vector<ShownCell>& row) {
  std::istringstream words(text);
  int c = 0;
  for (std::string word; words >> word;) {
    std::size_t colon = word.find(':'), dot = word.find('.');
    if (colon == std::string::npos || dot == std::string::npos || dot < colon) return false;
    int run = std::stoi(word.substr(0, colon));
    bool blink = word.back() == '*';
    std::string fg = word.substr(colon + 1, dot - colon - 1);
    // For "77:7.1*" the colon is at 2 and the dot at 4, so the background is the 7 - 4 - 1 - 1 = 1
    // character after the dot, without the star.
    std::string bg = word.substr(dot + 1, word.size() - dot - 1 - (blink ? 1 : 0));
    for (int k = 0; k < run; ++k, ++c) {
      if (c >= columns) return false;
      row[static_cast<std::size_t>(c)].foreground = fg;
      row[static_cast<std::size_t>(c)].background = bg;
      row[static_cast<std::size_t>(c)].blink = blink;
    }
  }
  // Runs that stop short of the width are refused here, those that pass it inside the loop.
  return c == columns;
}

std::string describe(const ShownCell& cell) {
  return "\"" + cell.text + "\" " + attribute_token(cell);
}

}  // namespace

std::string colour_token(const CellColour& colour) {
  // Must come before the index test, since index is -1 for a default colour as well as for RGB.
  if (colour.is_default) return "-";
  if (colour.index >= 0) return std::to_string(colour.index);
  char hex[8];
  // Always six digits, so RGB 000012 can't be mistaken for palette index 12; with the terminating
  // null this takes 7 of the 8 bytes.
  std::snprintf(hex, sizeof hex, "%02x%02x%02x", colour.red, colour.green, colour.blue);
  return hex;
}

ScreenSnapshot snapshot(const VirtualTerminal& screen) {
  ScreenSnapshot s;
  s.rows = screen.rows();
  s.columns = screen.columns();
  for (int r = 1; r <= s.rows; ++r)
    for (int c = 1; c <= s.columns; ++c) {
      ScreenCell cell = screen.cell(r, c);
      s.cells.push_back(
          {cell.text, colour_token(cell.foreground), colour_token(cell.background), cell.blink});
    }
  s.cursor_row = screen.cursor_row();
  s.cursor_column = screen.cursor_column();
  s.cursor_visible = screen.cursor_visible();
  return s;
}

bool same_shown(const ShownCell& expected, const ShownCell& shown) {
  if (expected.text != shown.text || expected.background != shown.background) return false;
  // The texts are equal by now, so both cells are blank.
  if (expected.text == " ") return true;
  return expected.foreground == shown.foreground && expected.blink == shown.blink;
}

std::string screen_difference(const ScreenSnapshot& expected, const ScreenSnapshot& shown) {
  // Checked first because the loops below index both screens with the expected size.
  if (expected.rows != shown.rows || expected.columns != shown.columns) return "size";
  for (int r = 1; r <= expected.rows; ++r)
    for (int c = 1; c <= expected.columns; ++c)
      if (!same_shown(expected.at(r, c), shown.at(r, c)))
        return "row " + std::to_string(r) + " column " + std::to_string(c) + ": expected " +
               describe(expected.at(r, c)) + ", shown " + describe(shown.at(r, c)) +
               "\n  expected row |" + row_text(expected, r) + "|\n  shown row    |" +
               row_text(shown, r) + "|";
  if (expected.cursor_visible != shown.cursor_visible)
    return std::string("cursor: expected ") + (expected.cursor_visible ? "shown" : "hidden");
  if (expected.cursor_visible &&
      (expected.cursor_row != shown.cursor_row || expected.cursor_column != shown.cursor_column))
    return "cursor: expected " + std::to_string(expected.cursor_row) + "," +
           std::to_string(expected.cursor_column) + ", shown " + std::to_string(shown.cursor_row) +
           "," + std::to_string(shown.cursor_column);
  return "";
}

void write_screens(std::ostream& out, const std::vector<std::string>& labels,
                   const std::vector<ScreenSnapshot>& screens) {
  for (std::size_t i = 0; i < screens.size(); ++i) {
    const ScreenSnapshot& s = screens[i];
    // The label is read back as a single word, so one containing a space makes read_screens fail.
    out << "screen " << labels[i] << " cursor " << s.cursor_row << ' ' << s.cursor_column
        << (s.cursor_visible ? "" : " hidden") << '\n';
    for (int r = 1; r <= s.rows; ++r) {
      if (i > 0 && same_row(screens[i - 1], s, r)) continue;
      out << "t " << r << " |" << row_text(s, r) << "|\n";
      out << "a " << r << ' ' << row_attributes(s, r) << '\n';
    }
  }
}

bool read_screens(const std::vector<std::string>& lines, std::size_t& at, int rows, int columns,
                  std::vector<std::string>& labels, std::vector<ScreenSnapshot>& screens) {
  // Kept across headers: a row without lines of its own retains what the previous screen had
  // there.
  ScreenSnapshot current;
  current.rows = rows;
  current.columns = columns;
  current.cells.resize(static_cast<std::size_t>(rows * columns));
  bool any = false;
  std::vector<std::string> texts;
  while (at < lines.size()) {
    const std::string& line = lines[at];
    std::istringstream words(line);
    std::string kind;
    words >> kind;
    if (kind == "screen") {
      // A screen is complete only when the next header or the end of the series arrives, whereas
      // its label is stored at once.
      if (any) screens.push_back(current);
      std::string label, word;
      words >> label >> word >> current.cursor_row >> current.cursor_column;
      if (!words || word != "cursor") return false;
      std::string hidden;
      current.cursor_visible = !(words >> hidden) || hidden != "hidden";
      labels.push_back(label);
      any = true;
    } else if (kind == "t" || kind == "a") {
      int row = 0;
      words >> row;
      if (!any || !words || row < 1 || row > rows) return false;
      std::size_t first = static_cast<std::size_t>((row - 1) * columns);
      // Starts from the row's present cells, so a "t" line keeps the colours and an "a" line keeps
      // the text.
      std::vector<ShownCell> cells(current.cells.begin() + static_cast<long>(first),
                                   current.cells.begin() + static_cast<long>(first) + columns);
      if (kind == "t") {
        std::size_t open = line.find('|');
        // The first bar opens the text and the line's last character closes it, so bars among the
        // cells survive. The size test rejects a line whose only bar would serve as both.
        if (open == std::string::npos || line.back() != '|' || line.size() < open + 2) return false;
        if (!split_cells(line.substr(open + 1, line.size() - open - 2), columns, texts))
          return false;
        for (int c = 0; c < columns; ++c)
          cells[static_cast<std::size_t>(c)].text = texts[static_cast<std::size_t>(c)];
      } else {
        std::string rest;
        std::getline(words, rest);
        if (!parse_attributes(rest, columns, cells)) return false;
      }
      std::copy(cells.begin(), cells.end(), current.cells.begin() + static_cast<long>(first));
    } else {
      break;
    }
    ++at;
  }
  if (any) screens.push_back(current);
  return any;
}

}  // namespace kestrin::testing
