// SPDX-License-Identifier: MIT
// The file holds the plate currents and the single values as 7-digit texts,
// and per segment eight table values each floored to a step of 1/10000. Each
// text stands for every single (or double) that prints as it; the grid
// voltages come from the segments' slopes and intercepts, the grid currents
// then from the adjusted currents, and the whole answer set is proven by
// typing it back. A file that fails is taken apart line by line to name the
// lines that no typed values give.
#include "app/answer_search/answer_search.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <optional>
#include <string>

#include "app/answer_search/grid_current_search.h"
#include "app/answer_search/grid_voltage_search.h"
#include "app/answer_search/tube_table.h"
#include "app/answer_search/typed_number.h"
#include "app/tube/curve.h"
#include "app/tube/questions.h"
#include "app/tube/tube_file_layout.h"
#include "app/tube/tube_file_reader.h"
#include "app/tube/tube_file_text.h"
#include "console/numbers/extended.h"
#include "console/numbers/number_text.h"

namespace kestrin {
namespace {

constexpr int kMostNeighbours = 4096;
// The last searches of the whole file, against the first ones: with the
// shortest texts' plate currents, then with all (on the bench, millivolt
// grids of many-digit currents need the first, falling currents the second).
constexpr int kNearestEffort = 3;
constexpr int kLongEffort = 10;

// ---- What the file says -------------------------------------------------------

template <class E>
std::string single_text(float f) {
  return std::string(
      record_number_text(number_text_in<E>(static_cast<double>(f), NumberKind::single_precision)));
}

template <class E>
std::string double_text(double d) {
  return std::string(record_number_text(number_text_in<E>(d, NumberKind::double_precision)));
}

// Every single that prints as the text, the one with the shortest typed text first.
template <class E>
std::vector<float> single_candidates(std::string_view text) {
  std::vector<float> found;
  std::optional<float> typed = typed_value<E>(text);
  if (!typed || single_text<E>(*typed) != text) return found;
  found.push_back(*typed);
  for (float f = std::nextafter(*typed, INFINITY);
       std::isfinite(f) && found.size() < kMostNeighbours && single_text<E>(f) == text;
       f = std::nextafter(f, INFINITY))
    found.push_back(f);
  for (float f = std::nextafter(*typed, -INFINITY);
       std::isfinite(f) && found.size() < kMostNeighbours && single_text<E>(f) == text;
       f = std::nextafter(f, -INFINITY))
    found.push_back(f);
  std::vector<std::pair<std::size_t, float>> by_length;
  by_length.reserve(found.size());
  for (float f : found) by_length.emplace_back(shortest_text<E>(f).size(), f);
  std::stable_sort(by_length.begin(), by_length.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (std::size_t k = 0; k < found.size(); ++k) found[k] = by_length[k].second;
  return found;
}

template <class E>
std::optional<DoubleTarget> double_target(std::string_view text) {
  std::string plain(text);
  std::replace(plain.begin(), plain.end(), 'D', 'E');
  double value = 0;
  const auto [end, error] = std::from_chars(plain.data(), plain.data() + plain.size(), value);
  if (error != std::errc() || end != plain.data() + plain.size()) return std::nullopt;
  if (double_text<E>(value) != text) return std::nullopt;
  DoubleTarget t{value, value};
  for (int n = 0; n < kMostNeighbours && double_text<E>(std::nextafter(t.lo, -INFINITY)) == text;
       ++n)
    t.lo = std::nextafter(t.lo, -INFINITY);
  for (int n = 0; n < kMostNeighbours && double_text<E>(std::nextafter(t.hi, INFINITY)) == text;
       ++n)
    t.hi = std::nextafter(t.hi, INFINITY);
  return t;
}

// Names the lines of a failing search: first the one line whose loss alone
// lets the rest be met, earliest first; else, for the shortest run of
// segments from the first that cannot be met, its earliest such line.
template <class Run>
void name_lost_segments(Run run, bool (&dropped)[kSegments], std::vector<int>& lost,
                        bool name_lines) {
  if (!name_lines) {
    if (!run(dropped)) lost.push_back(kFirstSegmentLine);
    return;
  }
  while (!run(dropped)) {
    if (std::all_of(std::begin(dropped), std::end(dropped), [](bool d) { return d; })) return;
    int pick = -1;
    for (int k = 0; k < kSegments && pick < 0; ++k) {
      if (dropped[k]) continue;
      bool trial[kSegments];
      std::copy(std::begin(dropped), std::end(dropped), trial);
      trial[k] = true;
      if (run(trial)) pick = k;
    }
    if (pick < 0) {
      for (int last = 0; last < kSegments && pick < 0; ++last) {
        bool prefix[kSegments];
        for (int k = 0; k < kSegments; ++k) prefix[k] = dropped[k] || k > last;
        if (run(prefix)) continue;
        pick = last;
        for (int k = 0; k < last; ++k) {
          if (prefix[k]) continue;
          bool trial[kSegments];
          std::copy(std::begin(prefix), std::end(prefix), trial);
          trial[k] = true;
          if (run(trial)) {
            pick = k;
            break;
          }
        }
      }
    }
    if (pick < 0)
      pick = static_cast<int>(std::find(std::begin(dropped), std::end(dropped), false) -
                              std::begin(dropped));
    dropped[pick] = true;
    lost.push_back(kFirstSegmentLine + pick);
  }
}

// ---- The phases -------------------------------------------------------------

// The questions whose answers stand in the file as they were typed, and
// those the search finds (the plate voltages are chosen with the grid currents).
constexpr int kLowVoltage = question_of(&TubeRecord::plate_voltage_low);
constexpr int kHighVoltage = question_of(&TubeRecord::plate_voltage_high);
constexpr int kCurrents = question_of(&TubeRecord::plate_current);
constexpr int kGridVoltages[2] = {question_of(&TubeRecord::grid_voltage_low),
                                  question_of(&TubeRecord::grid_voltage_high)};
constexpr int kGridCurrents[2] = {question_of(&TubeRecord::grid_current_low),
                                  question_of(&TubeRecord::grid_current_high)};

// What the file's lines say, as the sets of values each text stands for.
struct Targets {
  std::vector<std::string_view> lines;  // the 18, without their CR LF
  std::vector<std::string_view> fields[kTubeFileLines];
  std::vector<float> singles[kQuestionCount];  // for each question of one number
  std::optional<std::string> name, cooling;
  Table table{};
  bool dropped[kSegments] = {};  // segment lines already lost
  std::vector<float> plate_voltages[2];

  std::string_view line(int n) const { return lines[static_cast<std::size_t>(n - 1)]; }
  const std::vector<std::string_view>& fields_of(int n) const {
    return fields[static_cast<std::size_t>(n - 1)];
  }
};

template <class E>
Targets read_targets(std::string_view file_bytes, std::vector<int>& lost) {
  // The shape (18 lines, the right fields in each) is the reader's.
  TubeFileReading reading = read_tube_file(file_bytes);
  Targets t;
  t.lines = tube_file_lines(file_bytes);
  std::move(std::begin(reading.field_texts), std::end(reading.field_texts), std::begin(t.fields));

  // The single lines: each one answer of its own.
  for (int q = 0; q < kQuestionCount; ++q) {
    if (kQuestions[q].single == nullptr) continue;
    const int n = line_of(kQuestions[q].single);
    t.singles[q] = single_candidates<E>(t.fields_of(n)[0]);
    if (t.singles[q].empty()) lost.push_back(n);
  }
  // The texts; the closing one the program leaves empty.
  const int name_line = line_of(&TubeRecord::tube_name);
  const int cooling_line = line_of(&TubeRecord::cooling);
  const int closing_line = line_of(&TubeFile::closing_text);
  t.name = typed_text_line(t.fields_of(name_line)[0]);
  t.cooling = typed_text_line(t.fields_of(cooling_line)[0]);
  if (!t.name) lost.push_back(name_line);
  if (!t.cooling) lost.push_back(cooling_line);
  if (!t.fields_of(closing_line)[0].empty()) lost.push_back(closing_line);

  // The segment lines: the plate currents and the floored fields.
  std::vector<float> start_current[kSegments], end_current[kSegments];
  for (int k = 0; k < kSegments; ++k) {
    const std::vector<std::string_view>& fields = t.fields_of(kFirstSegmentLine + k);
    start_current[k] = single_candidates<E>(fields[0]);
    end_current[k] = single_candidates<E>(fields[1]);
    bool well = !start_current[k].empty() && !end_current[k].empty();
    for (int f = 0; f < 8 && well; ++f) {
      std::optional<DoubleTarget> d = double_target<E>(fields[static_cast<std::size_t>(f) + 2]);
      if (d)
        t.table.field[k][f] = *d;
      else
        well = false;
    }
    // A segment starts at the plate current the one before ends at.
    if (k > 0 && fields[0] != t.fields_of(kFirstSegmentLine + k - 1)[1]) well = false;
    if (!well) {
      t.dropped[k] = true;
      lost.push_back(kFirstSegmentLine + k);
    }
  }
  for (int j = 0; j < kPoints; ++j) {
    std::vector<float>& c = t.table.plate_current[j];
    // Each point's current as the earlier of its two lines has it.
    if (j > 0 && !end_current[j - 1].empty())
      c = end_current[j - 1];
    else if (j < kSegments && !start_current[j].empty())
      c = start_current[j];
    else
      c = {static_cast<float>(j + 1)};
  }
  // A plate voltage of 0 stops the computation whatever the points are.
  for (int side = 0; side < 2; ++side) {
    const int q = side == 0 ? kLowVoltage : kHighVoltage;
    for (float v : t.singles[q])
      if (v != 0.0f) t.plate_voltages[side].push_back(v);
    if (t.plate_voltages[side].empty()) {
      if (!t.singles[q].empty()) lost.push_back(line_of(kQuestions[q].single));
      t.plate_voltages[side] = {1.0f};
    }
  }
  return t;
}

// The grid voltages. First with each plate current the single of its
// shortest text, the one typed whenever 7 digits or fewer were; then with
// every single its text allows. Where none are found, placeholders that
// let the currents' lines be judged apart.
// The adjusted grid current and its change, at each plate voltage.
constexpr RowField kValue[2] = {kAdjLow, kAdjHigh}, kChange[2] = {kAdjLowDelta, kAdjHighDelta};

template <class E>
bool currents_fit(const Targets& t, const GridVoltages& v, const bool (&drop)[kSegments]) {
  for (std::size_t side = 0; side < 2; ++side)
    if (!find_grid_currents<E>(t.table, kValue[side], kChange[side], drop, v.eg[side], v.ib,
                               t.plate_voltages[side]))
      return false;
  return true;
}

template <class E>
GridVoltages find_voltages(Targets& t, std::vector<int>& lost, bool name_lines, bool& gave_up) {
  Table nearest = t.table;
  bool one_each = true;
  for (std::vector<float>& c : nearest.plate_current) {
    one_each = one_each && c.size() == 1;
    c.resize(1);
  }
  // The whole file is searched longest; the trials that name lost lines
  // (with lines left out) more briefly.
  std::optional<GridVoltages> voltages;
  bool first_trial = true;
  name_lost_segments(
      [&](const bool(&drop)[kSegments]) {
        // Once the whole file's search gave up, shorter searches with lines
        // left out would only give up too: the first line tried, the first
        // segment left, stands for the table.
        if (gave_up) return true;
        // The whole file's voltages are searched with its grid currents: a
        // solution they do not fit leads on to another.
        const VoltageCheck fit = [&](const GridVoltages& v) { return currents_fit<E>(t, v, drop); };
        const VoltageCheck* check = first_trial ? &fit : nullptr;
        SearchBudget quick = SearchBudget::of_effort(1), wider = quick;
        SearchBudget nearest_long = SearchBudget::of_effort(kNearestEffort);
        SearchBudget longest = SearchBudget::of_effort(kLongEffort);
        voltages = find_grid_voltages<E>(nearest, drop, quick, check);
        if (!voltages && !one_each) voltages = find_grid_voltages<E>(t.table, drop, wider, check);
        // Then longer, first with the shortest texts' currents again (the
        // typed ones whenever 7 digits or fewer were), which is the smaller
        // search.
        if (!voltages && first_trial && !one_each)
          voltages = find_grid_voltages<E>(nearest, drop, nearest_long, check);
        if (!voltages && first_trial) {
          voltages = find_grid_voltages<E>(t.table, drop, longest, check);
          gave_up = !voltages && longest.spent();
        }
        first_trial = false;
        return voltages.has_value();
      },
      t.dropped, lost, name_lines);
  if (voltages) return *voltages;
  GridVoltages found;
  for (int j = 0; j < kPoints; ++j) {
    found.ib[j] = t.table.plate_current[j].front();
    found.eg[0][j] = found.eg[1][j] = 0.0f;
  }
  return found;
}

// The grid currents at each plate voltage, with its lines named apart.
template <class E>
std::array<std::optional<GridCurrents>, 2> find_currents(const Targets& t,
                                                         const GridVoltages& found,
                                                         std::vector<int>& lost, bool name_lines) {
  std::array<std::optional<GridCurrents>, 2> currents_at;
  for (std::size_t side = 0; side < 2; ++side) {
    bool dropped_here[kSegments];
    std::copy(std::begin(t.dropped), std::end(t.dropped), dropped_here);
    name_lost_segments(
        [&](const bool(&drop)[kSegments]) {
          currents_at[side] =
              find_grid_currents<E>(t.table, kValue[side], kChange[side], drop, found.eg[side],
                                    found.ib, t.plate_voltages[side]);
          return currents_at[side].has_value();
        },
        dropped_here, lost, name_lines);
  }
  return currents_at;
}

// The answers, in the order asked, from values all found.
template <class E>
AnswerLines build_answers(const Targets& t, GridVoltages& found,
                          const std::array<std::optional<GridCurrents>, 2>& currents_at) {
  AnswerLines a;
  a[static_cast<std::size_t>(question_of(&TubeRecord::tube_name))] = *t.name;
  a[static_cast<std::size_t>(question_of(&TubeRecord::cooling))] = *t.cooling;
  for (int q = 0; q < kQuestionCount; ++q) {
    if (kQuestions[q].single == nullptr) continue;
    const float v = q == kLowVoltage    ? currents_at[0]->plate_voltage
                    : q == kHighVoltage ? currents_at[1]->plate_voltage
                                        : t.singles[q].front();
    a[static_cast<std::size_t>(q)] = shortest_text<E>(v);
  }
  const auto joined = [](const auto& texts) {
    std::string text;
    for (std::size_t j = 0; j < kPoints; ++j) text += (j > 0 ? "," : "") + texts[j];
    return text;
  };
  std::string currents[kPoints];
  for (int j = 0; j < kPoints; ++j) currents[j] = shortest_text<E>(found.ib[j]);
  a[static_cast<std::size_t>(kCurrents)] = joined(currents);
  for (std::size_t side = 0; side < 2; ++side) {
    for (std::size_t j = 0; j < kPoints; ++j)
      if (found.eg_text[side][j].empty())
        found.eg_text[side][j] = shortest_text<E>(found.eg[side][j]);
    a[static_cast<std::size_t>(kGridVoltages[side])] = joined(found.eg_text[side]);
    a[static_cast<std::size_t>(kGridCurrents[side])] = joined(currents_at[side]->ig_text);
  }
  return a;
}

// The proof: the answers typed, the curve computed, all 18 lines written and
// compared; each line that differs is lost.
template <class E>
void prove_answers(const AnswerLines& a, const Targets& t, std::string_view file_bytes,
                   std::vector<int>& lost) {
  TypedTube typed = type_answer_lines<E>(a);
  std::string again;
  if (typed.refused_line == 0) {
    try {
      compute_curve_in<E>(typed.record);
      again = tube_file_text<E>(typed.record);
    } catch (const RunError&) {
      again.clear();
    }
  }
  if (again == file_bytes) return;
  const std::vector<std::string_view> other = tube_file_lines(again);
  for (int n = 1; n <= kTubeFileLines; ++n)
    if (static_cast<std::size_t>(n) > other.size() ||
        other[static_cast<std::size_t>(n - 1)] != t.line(n))
      lost.push_back(n);
  if (lost.empty()) lost.push_back(1);
}

}  // namespace

template <class E>
Recovery recover_answers(std::string_view file_bytes, bool name_lines) {
  Recovery out;
  std::vector<int>& lost = out.lost_lines;
  Targets targets = read_targets<E>(file_bytes, lost);
  GridVoltages voltages = find_voltages<E>(targets, lost, name_lines, out.gave_up);
  const std::array<std::optional<GridCurrents>, 2> currents =
      find_currents<E>(targets, voltages, lost, name_lines);
  std::sort(lost.begin(), lost.end());
  lost.erase(std::unique(lost.begin(), lost.end()), lost.end());
  if (!lost.empty()) return out;
  out.answers = build_answers<E>(targets, voltages, currents);
  prove_answers<E>(out.answers, targets, file_bytes, lost);
  return out;
}

template Recovery recover_answers<SoftExtended>(std::string_view, bool);
#if KESTRIN_EXTENDED_IS_X87
template Recovery recover_answers<X87Extended>(std::string_view, bool);
#endif

}  // namespace kestrin
