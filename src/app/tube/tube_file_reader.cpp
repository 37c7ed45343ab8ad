// SPDX-License-Identifier: MIT
// The grammar is the one the program writes, widened only where a person
// editing the file would widen it: any decimal form that line input itself
// accepts is taken as a number, and a form other than the program's own is
// a warning. The companion program reads values one by one, so a text with a
// quote in it, or a stray line, would shift every value after it.
#include "app/tube/tube_file_reader.h"

#include <cstdint>
#include <limits>
#include <optional>

#include "console/errors/run_error.h"
#include "console/numbers/number_input.h"
#include "console/numbers/number_text.h"

namespace kestrin {
namespace {

// Enough of an offending field to recognise it; the rest is cut.
constexpr std::size_t kFoundKept = 41;

[[noreturn]] void refuse(FilePlace place, std::string expected, std::string_view found) {
  throw MalformedTubeFile{place, std::move(expected), std::string(found.substr(0, kFoundKept)),
                          true};
}

[[noreturn]] void refuse_described(FilePlace place, std::string expected, std::string found) {
  throw MalformedTubeFile{place, std::move(expected), std::move(found), false};
}

TubeLineKind kind_of_line(int line) {
  return tube_file_line(line).kind;
}

const char* first_expected(int line) {
  return kind_of_line(line) == TubeLineKind::text ? "a quoted text" : "a number";
}

// The field a byte of a line belongs to, as a person counts the fields.
int field_at(int line, std::string_view text, std::size_t position) {
  if (kind_of_line(line) == TubeLineKind::text) return 1;
  int field = 1;
  for (std::size_t i = 0; i < position && i < text.size(); ++i)
    if (text[i] == ',') ++field;
  return field;
}

// The lines up to the first fault of the line ends; the fault, if any, is
// raised only when its line is reached, so that a bad field on an earlier
// line is the one named.
struct SplitLines {
  std::vector<std::string_view> lines;
  std::optional<MalformedTubeFile> fault;  // at line lines.size() + 1
  bool control_z = false;                  // a DOS end-of-file mark after the last line
};

MalformedTubeFile described(FilePlace place, std::string expected, std::string found) {
  return MalformedTubeFile{place, std::move(expected), std::move(found), false};
}

SplitLines split_lines(std::string_view bytes) {
  SplitLines split;
  std::size_t start = 0;
  while (start < bytes.size()) {
    int line = static_cast<int>(split.lines.size()) + 1;
    if (line > kTubeFileLines) {
      if (bytes.substr(start) == "\x1a") {
        split.control_z = true;
        break;
      }
      split.fault = MalformedTubeFile{
          {line, 1}, "the end of the file", std::string(bytes.substr(start, kFoundKept)), true};
      return split;
    }
    std::size_t end = bytes.find_first_of("\r\n", start);
    std::string_view text = bytes.substr(start, end == std::string_view::npos ? end : end - start);
    FilePlace at{line, field_at(line, text, text.size())};
    const char* fault = end == std::string_view::npos ? "the end of the file"
                        : bytes[end] == '\n'          ? "LF alone"
                        : end + 1 == bytes.size()     ? "CR alone at the end of the file"
                        : bytes[end + 1] != '\n'      ? "CR alone"
                                                      : nullptr;
    if (fault != nullptr) {
      split.fault = described(at, "CR LF", fault);
      return split;
    }
    split.lines.push_back(text);
    start = end + 2;
  }
  if (split.lines.size() < kTubeFileLines) {
    int line = static_cast<int>(split.lines.size()) + 1;
    split.fault = described({line, 1}, first_expected(line), "the end of the file");
  }
  return split;
}

bool is_blank(char c) {
  return c == ' ' || c == '\t';
}
bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// Whether the whole field is one decimal form as line input reads it: a sign,
// digits with at most one point (at least one digit), an exponent of E or D
// with its own sign and digits, blanks between any two characters. Type
// suffixes and the &H and &O forms are not numbers of this file.
bool is_decimal_form(std::string_view f) {
  std::size_t p = 0;
  auto blanks = [&] {
    while (p < f.size() && is_blank(f[p])) ++p;
  };
  blanks();
  if (p < f.size() && (f[p] == '+' || f[p] == '-')) ++p;
  bool digit = false, point = false;
  for (; p < f.size(); ++p) {
    if (is_digit(f[p])) {
      digit = true;
    } else if (f[p] == '.' && !point) {
      point = true;
    } else if (!is_blank(f[p])) {
      break;
    }
  }
  if (!digit) return false;
  if (p < f.size() && (f[p] == 'E' || f[p] == 'e' || f[p] == 'D' || f[p] == 'd')) {
    ++p;
    blanks();
    if (p < f.size() && (f[p] == '+' || f[p] == '-')) ++p;
    while (p < f.size() && (is_digit(f[p]) || is_blank(f[p]))) ++p;
  }
  return p == f.size();
}

// The parts number input gathers from a decimal form (first 19 significant
// digits, the place of the point, the exponent held at 32767), for a double
// field: line input itself only ever rounds to single.
ScannedDecimal scan_double(std::string_view f) {
  bool negative = false, point = false, significant = false, in_exponent = false;
  bool exponent_negative = false;
  std::uint64_t significand = 0;
  int counted = 0, point_place = 0, zeros_after_point = 0, exponent = 0;
  for (char c : f) {
    if (is_blank(c)) continue;
    if (in_exponent) {
      if (c == '-') {
        exponent_negative = true;
      } else if (is_digit(c) && exponent <= 32767) {
        int next = exponent * 10 + (c - '0');
        exponent = next > 32767 ? 32767 : next;
      }
      continue;
    }
    if (c == '-') {
      negative = true;
    } else if (c == '.') {
      point = true;
    } else if (c == 'E' || c == 'e' || c == 'D' || c == 'd') {
      in_exponent = true;
    } else if (is_digit(c)) {
      if (c != '0') significant = true;
      if (!significant) {
        if (point) ++zeros_after_point;
        continue;
      }
      if (counted < 19) {
        significand = significand * 10 + static_cast<std::uint64_t>(c - '0');
        ++counted;
      }
      if (!point) ++point_place;
    }
  }
  for (int i = counted; i < 19; ++i) significand *= 10;
  if (point_place == 0) point_place = -zeros_after_point;
  return scan_decimal(negative, significand, point_place, exponent_negative ? -exponent : exponent);
}

struct Reader {
  TubeFileReading reading;

  void hand_edited(FilePlace place, std::string_view written) {
    reading.warnings.push_back({place, "a number not in the form the program writes (" +
                                           std::string(written) +
                                           "): the file was edited by hand"});
  }

  float single_field(std::string_view f, FilePlace place) {
    if (!is_decimal_form(f)) refuse(place, "a number", f);
    float value;
    try {
      value = take_number_item(f, 0, FieldType::single).value;
    } catch (const RunError&) {
      refuse(place, "a number within the single-precision range", f);
    }
    NumberText text = number_text(static_cast<double>(value), NumberKind::single_precision);
    if (record_number_text(text) != f) hand_edited(place, record_number_text(text));
    return value;
  }

  double double_field(std::string_view f, FilePlace place) {
    if (!is_decimal_form(f)) refuse(place, "a number", f);
    ScannedDecimal scanned = scan_double(f);
    if (scanned.too_large) refuse(place, "a number within the double-precision range", f);
    NumberText text = number_text(scanned.value, NumberKind::double_precision);
    if (record_number_text(text) != f) hand_edited(place, record_number_text(text));
    return scanned.value;
  }

  float single_line(std::string_view text, int line) {
    std::size_t comma = text.find(',');
    if (comma != std::string_view::npos)
      refuse({line, 2}, "the end of the line after one number", text.substr(comma));
    reading.field_texts[line - 1] = {text};
    return single_field(text, {line, 1});
  }

  // Fields are taken in order, so that the first fault of the line is named.
  void segment_line(std::string_view text, int line, TubeFileSegment& segment) {
    float* currents[] = {&segment.plate_current_start, &segment.plate_current_end};
    std::vector<std::string_view>& texts = reading.field_texts[line - 1];
    std::size_t start = 0;
    for (int f = 0; f < kSegmentFields; ++f) {
      FilePlace place{line, f + 1};
      if (start > text.size()) refuse_described(place, "a number", "the end of the line");
      std::size_t comma = text.find(',', start);
      std::size_t end = comma == std::string_view::npos ? text.size() : comma;
      std::string_view field = text.substr(start, end - start);
      texts.push_back(field);
      if (f < 2)
        *currents[f] = single_field(field, place);
      else
        segment.row.*kRowFields[f - 2] = double_field(field, place);
      if (f == kSegmentFields - 1 && comma != std::string_view::npos)
        refuse({line, kSegmentFields + 1}, "the end of the line after ten numbers",
               text.substr(comma));
      start = end + 1;
    }
  }

  std::string text_line(std::string_view text, int line) {
    if (text.empty() || text.front() != '"') refuse({line, 1}, "a double quote", text);
    std::size_t last = text.rfind('"');
    if (last == 0) refuse_described({line, 1}, "a closing double quote", "the end of the line");
    if (last + 1 != text.size())
      refuse({line, 1}, "the end of the line after the closing double quote",
             text.substr(last + 1));
    std::string_view inside = text.substr(1, last - 1);
    reading.field_texts[line - 1] = {inside};
    if (inside.find('"') != std::string_view::npos)
      reading.warnings.push_back(
          {{line, 1},
           "the text holds a double quote: the companion program will not read it as one item"});
    return std::string(inside);
  }
};

}  // namespace

std::vector<std::string_view> tube_file_lines(std::string_view bytes) {
  return split_lines(bytes).lines;
}

TubeFileReading read_tube_file(std::string_view bytes) {
  SplitLines split = split_lines(bytes);
  Reader r;
  TubeFile& t = r.reading.tube;
  // Line n of the file, 1-based; where the lines end early, their fault.
  auto line = [&split](int n) {
    if (static_cast<std::size_t>(n) > split.lines.size()) throw *split.fault;
    return split.lines[static_cast<std::size_t>(n - 1)];
  };
  for (int n = 1; n <= kTubeFileLines; ++n) {
    const TubeFileLine& layout = tube_file_line(n);
    switch (layout.kind) {
      case TubeLineKind::single:
        t.*layout.read_single = r.single_line(line(n), n);
        break;
      case TubeLineKind::segment:
        r.segment_line(line(n), n, t.segments[layout.segment]);
        break;
      case TubeLineKind::text:
        t.*layout.read_text = r.text_line(line(n), n);
        if (layout.text == nullptr && !(t.*layout.read_text).empty())
          r.reading.warnings.push_back({{n, 1}, "the program writes an empty text on this line"});
        break;
    }
  }
  if (split.fault) throw *split.fault;  // a line after the last
  if (split.control_z)
    r.reading.warnings.push_back(
        {{kTubeFileLines + 1, 1},
         "a Ctrl-Z (1A hex) after the last line, as DOS tools leave: whether the companion "
         "program accepts it is not known"});
  return std::move(r.reading);
}

}  // namespace kestrin
