// SPDX-License-Identifier: MIT
// The file holds the plate currents and the single values as 7-digit texts,
// and per segment eight table values each floored to a step of 1/10000. The
// grid voltages are found point by point: Eg[i+1] completes segment i (its
// slope, and through the stored slope its intercept, at both plate
// voltages), so each step takes the run of singles that meets segment i
// exactly, computed with the program's own operations, and tries the
// shortest texts in it. A backward pass over the reals tells each step which
// part of that run can still meet the later segments. The grid currents
// then follow the same way along the adjusted currents. Every search is
// bounded; a file that fails is taken apart line by line to name the lines
// that no typed values give.
#include "app/answers/answer_search.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

#include "app/answers/float_order.h"
#include "app/answers/tube_file_text.h"
#include "app/answers/typed_number.h"
#include "app/curve.h"
#include "app/tube_check/tube_file_reader.h"
#include "console/extended.h"
#include "console/number_text.h"
#include "console/powers_of_ten.h"

namespace kestrin {
namespace {

constexpr long double kFloorStep = 1e-4L;
constexpr long double kUnbounded = std::numeric_limits<long double>::infinity();
constexpr int kNodeBudget = 400;
constexpr std::size_t kShortCandidates = 3;
constexpr int kMostNeighbours = 4096;

// The doubles whose number text is a field's text.
struct DoubleTarget {
  double lo, hi;
};

int compare(double value, DoubleTarget t) {
  return value < t.lo ? -1 : value > t.hi ? 1 : 0;
}

struct Interval {
  long double lo = -kUnbounded, hi = kUnbounded;
  bool bounded() const { return std::isfinite(lo) && std::isfinite(hi); }
  bool empty() const { return lo > hi; }
};

constexpr Interval kEverything{};

float to_float_below(long double v) {
  constexpr auto most = static_cast<long double>(std::numeric_limits<float>::max());
  if (v >= most) return std::numeric_limits<float>::max();
  if (v <= -most) return -std::numeric_limits<float>::max();
  float f = static_cast<float>(v);
  if (static_cast<long double>(f) > v) f = std::nextafter(f, -INFINITY);
  return f;
}

float to_float_above(long double v) {
  constexpr auto most = static_cast<long double>(std::numeric_limits<float>::max());
  if (v >= most) return std::numeric_limits<float>::max();
  if (v <= -most) return -std::numeric_limits<float>::max();
  float f = static_cast<float>(v);
  if (static_cast<long double>(f) < v) f = std::nextafter(f, INFINITY);
  return f;
}

long double ld(float f) {
  return static_cast<long double>(f);
}

// The bin of a floored field over the reals: [value, value + step].
Interval bin_of(DoubleTarget t) {
  return {static_cast<long double>(t.lo), static_cast<long double>(t.hi) + kFloorStep};
}

Interval widened(Interval v, long double margin) {
  return {v.lo - margin, v.hi + margin};
}

// The keys of the singles inside a bounded interval; one key, the nearest to
// its middle, when it is narrower than the singles' spacing there.
KeyRange keys_of(Interval v) {
  const std::uint32_t lo = float_key(to_float_above(v.lo));
  const std::uint32_t hi = float_key(to_float_below(v.hi));
  if (lo <= hi) return {lo, hi};
  const std::uint32_t middle = float_key(static_cast<float>((v.lo + v.hi) / 2));
  return {middle, middle};
}

template <class E>
struct Arithmetic {
  static E x(float f) { return E::from(f); }
  // The table's scale-and-floor, as the curve computation does it.
  static double floor4(E value) {
    const E ten_thousand = power_of_ten<E>(0, 4, false);
    return round_to_double(floor(value * ten_thousand) / ten_thousand);
  }
  static float slope(float e0, float e1, float b0, float b1) {
    return round_to_single((x(e1) - x(e0)) / (x(b1) - x(b0)));
  }
  static float intercept(float e0, float b0, float s) {
    return round_to_single(x(e0) - x(b0) * x(s));
  }
};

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

// The numeric content of the segment lines.
struct Table {
  std::vector<float> plate_current[kPoints];
  DoubleTarget field[kSegments][8];
};

enum Field {
  kSlopeLow,
  kSlopeDelta,
  kInterceptLow,
  kInterceptDelta,
  kAdjLow,
  kAdjLowDelta,
  kAdjHigh,
  kAdjHighDelta
};

// ---- The grid voltages --------------------------------------------------------

template <class E>
struct GridVoltageSearch {
  using A = Arithmetic<E>;
  const Table& table;
  bool dropped[kSegments];
  Interval guide_low[kPoints], guide_delta[kPoints];
  float ib[kPoints], eg_lo[kPoints], eg_hi[kPoints];
  float s_lo[kSegments], i_lo[kSegments], s_hi[kSegments], i_hi[kSegments];
  std::string eg_lo_text[kPoints], eg_hi_text[kPoints];
  int budget = kNodeBudget;

  explicit GridVoltageSearch(const Table& t, const bool (&drop)[kSegments]) : table(t) {
    std::copy(std::begin(drop), std::end(drop), dropped);
    build_guide(guide_low, kSlopeLow, kInterceptLow);
    build_guide(guide_delta, kSlopeDelta, kInterceptDelta);
  }

  const DoubleTarget& target(int k, Field f) const { return table.field[k][f]; }

  // The Eg[k] (or, for the differences, Eg_hi[k] - Eg_lo[k]) from which the
  // segments k..6 can all be met over the reals, a little widened.
  void build_guide(Interval (&guide)[kPoints], Field slope_field, Field intercept_field) {
    guide[kSegments] = kEverything;
    for (int k = kSegments - 1; k >= 0; --k) {
      if (dropped[k]) {
        guide[k] = kEverything;
        continue;
      }
      const long double b = ld(table.plate_current[k].front());
      const long double d = ld(table.plate_current[k + 1].front()) - b;
      const Interval s = bin_of(target(k, slope_field));
      const Interval c = bin_of(target(k, intercept_field));
      const Interval& next = guide[k + 1];
      const long double size =
          std::fabs(ld(static_cast<float>(target(k, kSlopeLow).lo))) + std::fabs(s.hi) + 1;
      const long double margin =
          2e-6L * (size * (std::fabs(b) + std::fabs(d)) + std::fabs(c.hi) +
                   std::fabs(static_cast<long double>(target(k, kInterceptLow).lo))) +
          1e-9L;
      Interval g;
      if (!next.bounded()) {
        g = {c.lo + std::min(b * s.lo, b * s.hi), c.hi + std::max(b * s.lo, b * s.hi)};
      } else {
        g = project(s, c, next, b, d);
      }
      guide[k] = g.empty() ? kEverything : widened(g, margin);
    }
  }

  // {E : some s in S has E - b s in C and E + d s in G}.
  static Interval project(Interval s_bin, Interval c, Interval g, long double b, long double d) {
    long double trial[6] = {s_bin.lo, s_bin.hi};
    int n = 2;
    if (b + d != 0)
      for (long double ci : {c.lo, c.hi})
        for (long double gi : {g.lo, g.hi}) {
          const long double s = (gi - ci) / (b + d);
          if (s >= s_bin.lo && s <= s_bin.hi) trial[n++] = s;
        }
    Interval out{kUnbounded, -kUnbounded};
    for (int k = 0; k < n; ++k) {
      const long double s = trial[k];
      const long double lower = std::max(c.lo + b * s, g.lo - d * s);
      const long double upper = std::min(c.hi + b * s, g.hi - d * s);
      const long double tolerance = 1e-15L * (1 + std::fabs(lower) + std::fabs(upper));
      if (lower <= upper + tolerance) {
        out.lo = std::min(out.lo, lower);
        out.hi = std::max(out.hi, upper);
      }
    }
    return out;
  }

  // The slopes of segment k that meet its floored slope and intercept fields.
  KeyRange slope_range(int k, float eg_k, float s_low, float c_low, bool high) const {
    const DoubleTarget slope_target = target(k, high ? kSlopeDelta : kSlopeLow);
    const DoubleTarget intercept_target = target(k, high ? kInterceptDelta : kInterceptLow);
    const auto slope_class = [&](std::uint32_t key) {
      const E s = A::x(key_float(key));
      return compare(A::floor4(high ? s - A::x(s_low) : s), slope_target);
    };
    const long double base = high ? ld(s_low) : 0;
    KeyRange slopes = find_keys(slope_class, float_key(to_float_below(base + slope_target.lo)),
                                float_key(to_float_above(base + slope_target.hi + kFloorStep)));
    if (slopes.empty()) return slopes;
    const float b = ib[k];
    const auto intercept_class = [&](std::uint32_t key) {
      const float c = A::intercept(eg_k, b, key_float(key));
      const int sign = compare(A::floor4(high ? A::x(c) - A::x(c_low) : A::x(c)), intercept_target);
      return b > 0 ? -sign : sign;
    };
    if (b == 0.0f) return intercept_class(slopes.lo) == 0 ? slopes : kNoKey;
    return find_keys(intercept_class, slopes.lo, slopes.hi, slopes);
  }

  // The Eg[k+1] whose slope over segment k lies in `slopes`.
  KeyRange voltage_range(int k, float eg_k, KeyRange slopes) const {
    const float b0 = ib[k], b1 = ib[k + 1];
    const bool rising = b1 > b0;
    const auto voltage_class = [&](std::uint32_t key) {
      const std::uint32_t s = float_key(A::slope(eg_k, key_float(key), b0, b1));
      const int sign = s < slopes.lo ? -1 : s > slopes.hi ? 1 : 0;
      return rising ? sign : -sign;
    };
    const long double d = ld(b1) - ld(b0);
    const long double from = ld(eg_k) + d * ld(key_float(slopes.lo));
    const long double to = ld(eg_k) + d * ld(key_float(slopes.hi));
    return find_keys(voltage_class, float_key(to_float_below(std::min(from, to))),
                     float_key(to_float_above(std::max(from, to))));
  }

  std::vector<TypedNumber> choices(KeyRange exact, Interval guide) const {
    KeyRange range = exact;
    long double centre = 0;
    bool guided = false;
    if (guide.bounded()) {
      KeyRange inside = intersect(exact, keys_of(guide));
      if (!inside.empty()) {
        range = inside;
        centre = (guide.lo + guide.hi) / 2;
        guided = true;
      }
    }
    if (range.whole()) return {{"0", 0.0f}};
    if (!guided) centre = (ld(key_float(range.lo)) + ld(key_float(range.hi))) / 2;
    const float mid =
        std::clamp(static_cast<float>(centre), key_float(range.lo), key_float(range.hi));
    std::vector<TypedNumber> found = shortest_texts<E>(range, mid, kShortCandidates);
    const bool has_mid = std::any_of(found.begin(), found.end(), [&](const TypedNumber& t) {
      return float_key(t.value) == float_key(mid);
    });
    if (!has_mid) found.push_back({shortest_text<E>(mid), mid});
    return found;
  }

  bool step(int i) {
    if (i == kPoints) return true;
    if (--budget < 0) return false;
    for (float b : table.plate_current[i]) {
      if (i > 0 && is_zero(A::x(b) - A::x(ib[i - 1]))) continue;
      ib[i] = b;
      const int k = i - 1;
      const bool linked = i > 0 && !dropped[k];
      KeyRange low = kEveryKey;
      if (linked) {
        KeyRange slopes = slope_range(k, eg_lo[k], 0, 0, false);
        low = slopes.empty() ? kNoKey : voltage_range(k, eg_lo[k], slopes);
      }
      if (low.empty()) continue;
      for (const TypedNumber& lo : choices(low, guide_low[i])) {
        eg_lo[i] = lo.value;
        eg_lo_text[i] = lo.text;
        KeyRange high = kEveryKey;
        if (linked) {
          s_lo[k] = A::slope(eg_lo[k], eg_lo[i], ib[k], ib[i]);
          i_lo[k] = A::intercept(eg_lo[k], ib[k], s_lo[k]);
          KeyRange slopes = slope_range(k, eg_hi[k], s_lo[k], i_lo[k], true);
          high = slopes.empty() ? kNoKey : voltage_range(k, eg_hi[k], slopes);
        }
        if (high.empty()) continue;
        Interval guide = guide_delta[i];
        if (guide.bounded()) guide = {guide.lo + ld(eg_lo[i]), guide.hi + ld(eg_lo[i])};
        for (const TypedNumber& hi : choices(high, guide)) {
          eg_hi[i] = hi.value;
          eg_hi_text[i] = hi.text;
          if (step(i + 1)) return true;
          if (budget < 0) return false;
        }
      }
    }
    return false;
  }
};

// ---- The grid currents --------------------------------------------------------

// One plate voltage: adjusted[j] = Ig[j] - Eg[j] * Ib[j] / Eb, floored in
// field `value` of row j and, as a change to the next point, in `change`.
template <class E>
struct GridCurrentSearch {
  using A = Arithmetic<E>;
  const Table& table;
  Field value_field, change_field;
  bool dropped[kSegments];
  E product[kPoints];
  Interval guide[kPoints];
  float ig[kPoints], adjusted[kPoints];
  std::string ig_text[kPoints];
  int budget = kNodeBudget;

  GridCurrentSearch(const Table& t, Field value, Field change, const bool (&drop)[kSegments])
      : table(t), value_field(value), change_field(change) {
    std::copy(std::begin(drop), std::end(drop), dropped);
    guide[kSegments] = kEverything;
    for (int j = kSegments - 1; j >= 0; --j) {
      if (dropped[j]) {
        guide[j] = kEverything;
        continue;
      }
      Interval g = bin_of(t.field[j][value]);
      const Interval& next = guide[j + 1];
      if (next.bounded()) {
        const Interval step_bin = bin_of(t.field[j][change_field]);
        g = {std::max(g.lo, next.lo - step_bin.hi), std::min(g.hi, next.hi - step_bin.lo)};
      }
      const long double margin = 1e-6L * (std::fabs(g.lo) + std::fabs(g.hi)) + 1e-10L;
      guide[j] = g.empty() ? kEverything : widened(g, margin);
    }
  }

  bool constrained(int j) const {
    return (j < kSegments && !dropped[j]) || (j > 0 && !dropped[j - 1]);
  }

  int classify(int j, float current, const Interval* within) const {
    const float a = round_to_single(A::x(current) - product[j]);
    if (!std::isfinite(a)) return a > 0 ? 1 : -1;
    bool below = false, above = false;
    if (j < kSegments && !dropped[j]) {
      const int sign = compare(A::floor4(A::x(a)), table.field[j][value_field]);
      below |= sign < 0;
      above |= sign > 0;
    }
    if (j > 0 && !dropped[j - 1]) {
      const int sign =
          compare(A::floor4(A::x(a) - A::x(adjusted[j - 1])), table.field[j - 1][change_field]);
      below |= sign < 0;
      above |= sign > 0;
    }
    if (within != nullptr) {
      below |= ld(a) < within->lo;
      above |= ld(a) > within->hi;
    }
    return below ? -1 : above ? 1 : 0;
  }

  bool step(int j) {
    if (j == kPoints) return true;
    if (--budget < 0) return false;
    std::vector<TypedNumber> options;
    if (!constrained(j)) {
      options = {{"0", 0.0f}};
    } else {
      long double wanted = 0;
      if (j < kSegments && !dropped[j])
        wanted = static_cast<long double>(table.field[j][value_field].lo) + kFloorStep / 2;
      else
        wanted = ld(adjusted[j - 1]) +
                 static_cast<long double>(table.field[j - 1][change_field].lo) + kFloorStep / 2;
      const long double centre = wanted + static_cast<long double>(round_to_double(product[j]));
      const std::uint32_t hint_lo = float_key(to_float_below(centre - kFloorStep));
      const std::uint32_t hint_hi = float_key(to_float_above(centre + kFloorStep));
      KeyRange exact =
          find_keys([&](std::uint32_t key) { return classify(j, key_float(key), nullptr); },
                    hint_lo, hint_hi);
      if (exact.empty()) return false;
      KeyRange range = exact;
      if (guide[j].bounded()) {
        const Interval& g = guide[j];
        KeyRange inside =
            find_keys([&](std::uint32_t key) { return classify(j, key_float(key), &g); }, exact.lo,
                      exact.hi, exact);
        if (!inside.empty()) range = inside;
      }
      const float mid =
          std::clamp(static_cast<float>(centre), key_float(range.lo), key_float(range.hi));
      options = shortest_texts<E>(range, mid, kShortCandidates);
      const std::uint32_t mid_key = float_key(mid);
      if (std::none_of(options.begin(), options.end(),
                       [&](const TypedNumber& t) { return float_key(t.value) == mid_key; }))
        options.push_back({shortest_text<E>(mid), mid});
    }
    for (const TypedNumber& option : options) {
      ig[j] = option.value;
      ig_text[j] = option.text;
      adjusted[j] = round_to_single(A::x(option.value) - product[j]);
      if (step(j + 1)) return true;
      if (budget < 0) return false;
    }
    return false;
  }

  // Tries each plate voltage the file's line allows.
  bool run(const float (&eg)[kPoints], const float (&ib)[kPoints], const std::vector<float>& ebs,
           float& eb_found) {
    for (float eb : ebs) {
      if (eb == 0.0f) continue;
      for (int j = 0; j < kPoints; ++j) product[j] = (A::x(eg[j]) * A::x(ib[j])) / A::x(eb);
      budget = kNodeBudget;
      if (step(0)) {
        eb_found = eb;
        return true;
      }
    }
    return false;
  }
};

// Names the lines of a failing search: first the one line whose loss alone
// lets the rest be met, earliest first; else, for the shortest run of
// segments from the first that cannot be met, its earliest such line.
template <class Run>
void name_lost_segments(Run run, bool (&dropped)[kSegments], std::vector<int>& lost) {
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

std::vector<std::string_view> file_lines(std::string_view bytes) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (start < bytes.size()) {
    const std::size_t end = bytes.find("\r\n", start);
    lines.push_back(bytes.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

std::vector<std::string_view> split_fields(std::string_view line) {
  std::vector<std::string_view> fields;
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = line.find(',', start);
    fields.push_back(line.substr(start, comma == std::string_view::npos ? comma : comma - start));
    if (comma == std::string_view::npos) return fields;
    start = comma + 1;
  }
}

}  // namespace

template <class E>
Recovery recover_answers(std::string_view file_bytes) {
  read_tube_file(file_bytes);  // the shape: 18 lines, the right fields in each
  const std::vector<std::string_view> lines = file_lines(file_bytes);
  const auto line = [&](int n) { return lines[static_cast<std::size_t>(n - 1)]; };
  Recovery out;
  std::vector<int>& lost = out.lost_lines;

  // Lines 1-5 and 13-15: each a single of its own.
  constexpr int kSingleLines[] = {15, 1, 2, 3, 4, 5, 13, 14};  // in the order asked
  std::vector<float> singles[8];
  for (int q = 0; q < 8; ++q) {
    singles[q] = single_candidates<E>(line(kSingleLines[q]));
    if (singles[q].empty()) lost.push_back(kSingleLines[q]);
  }
  // Lines 16-18: the texts.
  std::optional<std::string> name = typed_text_line(line(16).substr(1, line(16).size() - 2));
  std::optional<std::string> cooling = typed_text_line(line(17).substr(1, line(17).size() - 2));
  if (!name) lost.push_back(16);
  if (!cooling) lost.push_back(17);
  if (line(18) != "\"\"") lost.push_back(18);

  // Lines 6-12: the plate currents and the floored fields.
  Table table{};
  bool dropped[kSegments] = {};
  std::vector<float> start_current[kSegments], end_current[kSegments];
  for (int k = 0; k < kSegments; ++k) {
    const std::vector<std::string_view> fields = split_fields(line(kFirstSegmentLine + k));
    start_current[k] = single_candidates<E>(fields[0]);
    end_current[k] = single_candidates<E>(fields[1]);
    bool well = !start_current[k].empty() && !end_current[k].empty();
    for (int f = 0; f < 8 && well; ++f) {
      std::optional<DoubleTarget> t = double_target<E>(fields[static_cast<std::size_t>(f) + 2]);
      if (t)
        table.field[k][f] = *t;
      else
        well = false;
    }
    // A segment starts at the plate current the one before ends at.
    if (k > 0 && fields[0] != split_fields(line(kFirstSegmentLine + k - 1))[1]) well = false;
    if (!well) {
      dropped[k] = true;
      lost.push_back(kFirstSegmentLine + k);
    }
  }
  for (int j = 0; j < kPoints; ++j) {
    std::vector<float>& c = table.plate_current[j];
    // Each point's current as the earlier of its two lines has it.
    if (j > 0 && !end_current[j - 1].empty())
      c = end_current[j - 1];
    else if (j < kSegments && !start_current[j].empty())
      c = start_current[j];
    else
      c = {static_cast<float>(j + 1)};
  }
  // A plate voltage of 0 stops the computation whatever the points are.
  std::vector<float> plate_voltages[2];
  for (int side = 0; side < 2; ++side) {
    for (float v : singles[side + 1])
      if (v != 0.0f) plate_voltages[side].push_back(v);
    if (plate_voltages[side].empty()) {
      if (!singles[side + 1].empty()) lost.push_back(side + 1);
      plate_voltages[side] = {1.0f};
    }
  }

  // The grid voltages, then the grid currents at each plate voltage.
  std::optional<GridVoltageSearch<E>> voltages;
  name_lost_segments(
      [&](const bool(&drop)[kSegments]) {
        voltages.emplace(table, drop);
        return voltages->step(0);
      },
      dropped, lost);
  bool dropped_low[kSegments], dropped_high[kSegments];
  std::copy(std::begin(dropped), std::end(dropped), dropped_low);
  std::copy(std::begin(dropped), std::end(dropped), dropped_high);
  std::optional<GridCurrentSearch<E>> low, high;
  float eb_low = 1.0f, eb_high = 1.0f;
  name_lost_segments(
      [&](const bool(&drop)[kSegments]) {
        low.emplace(table, kAdjLow, kAdjLowDelta, drop);
        return low->run(voltages->eg_lo, voltages->ib, plate_voltages[0], eb_low);
      },
      dropped_low, lost);
  name_lost_segments(
      [&](const bool(&drop)[kSegments]) {
        high.emplace(table, kAdjHigh, kAdjHighDelta, drop);
        return high->run(voltages->eg_hi, voltages->ib, plate_voltages[1], eb_high);
      },
      dropped_high, lost);
  std::sort(lost.begin(), lost.end());
  lost.erase(std::unique(lost.begin(), lost.end()), lost.end());
  if (!lost.empty()) return out;

  // The answers, in the order asked.
  AnswerLines& a = out.answers;
  a[0] = *name;
  a[1] = *cooling;
  for (int q = 0; q < 8; ++q) {
    const float v = q == 1 ? eb_low : q == 2 ? eb_high : singles[q].front();
    a[static_cast<std::size_t>(q) + 2] = shortest_text<E>(v);
  }
  const auto joined = [](const auto& texts) {
    std::string text;
    for (int j = 0; j < kPoints; ++j) text += (j > 0 ? "," : "") + texts[j];
    return text;
  };
  std::string currents[kPoints];
  for (int j = 0; j < kPoints; ++j) currents[j] = shortest_text<E>(voltages->ib[j]);
  a[10] = joined(currents);
  a[11] = joined(voltages->eg_lo_text);
  a[12] = joined(voltages->eg_hi_text);
  a[13] = joined(low->ig_text);
  a[14] = joined(high->ig_text);

  // The proof: the answers typed, the curve computed, all 18 lines written.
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
  if (again != file_bytes) {
    const std::vector<std::string_view> other = file_lines(again);
    for (int n = 1; n <= kTubeFileLines; ++n)
      if (static_cast<std::size_t>(n) > other.size() ||
          other[static_cast<std::size_t>(n - 1)] != line(n))
        lost.push_back(n);
    if (lost.empty()) lost.push_back(1);
  }
  return out;
}

template Recovery recover_answers<SoftExtended>(std::string_view);
#if KESTRIN_EXTENDED_IS_X87
template Recovery recover_answers<X87Extended>(std::string_view);
#endif

}  // namespace kestrin
