// SPDX-License-Identifier: MIT
// The file holds the plate currents and the single values as 7-digit texts,
// and per segment eight table values each floored to a step of 1/10000. The
// grid voltages are found point by point: Eg[i+1] completes segment i (its
// slope, and through the stored slope its intercept, at both plate
// voltages), so each step takes the run of singles that meets segment i
// exactly, computed with the program's own operations, and tries the
// shortest texts in it; the low plate voltage's side runs one point ahead of
// the high one's, whose fields are changes from it, and every choice must
// leave its next segment open. A backward pass over the reals, with the
// singles' rounding, tells each step which part of its run can still meet
// the later segments. A step that failed from a state (what it reads of the
// points before it) is not tried again from it. The first passes try a few
// singles of each run; the last walks every single of every run, for steep
// segments, whose slope bins hold one single, so that only a few of the
// singles of a run reach the next point at all; these passes take the low
// plate voltage's chain to its end first (its rest depends only on the
// current point) and then the high side's along it, keeping failed states
// per side: a low state is kept only when its chain never reached the end.
// The grid currents then follow the same way along the adjusted currents.
// Every search is bounded; a file that fails is taken apart line by line to
// name the lines that no typed values give.
#include "app/answers/answer_search.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <unordered_set>

#include "app/answers/float_order.h"
#include "app/answers/tube_file_text.h"
#include "app/answers/typed_number.h"
#include "app/tube/curve.h"
#include "app/tube_check/tube_file_reader.h"
#include "console/numbers/extended.h"
#include "console/numbers/number_text.h"
#include "console/numbers/powers_of_ten.h"

namespace kestrin {
namespace {

constexpr double kFloorStep = 1e-4;
constexpr double kUnbounded = std::numeric_limits<double>::infinity();
constexpr int kNodeBudget = 3000;
constexpr int kFirstBudget = 1000;
constexpr int kNearestEverySingleBudget = 200000;
constexpr int kEverySingleBudget = 1000000;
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
  double lo = -kUnbounded, hi = kUnbounded;
  bool bounded() const { return std::isfinite(lo) && std::isfinite(hi); }
  bool empty() const { return lo > hi; }
};

constexpr Interval kEverything{};

float to_float_below(double v) {
  constexpr auto most = static_cast<double>(std::numeric_limits<float>::max());
  if (v >= most) return std::numeric_limits<float>::max();
  if (v <= -most) return -std::numeric_limits<float>::max();
  float f = static_cast<float>(v);
  if (static_cast<double>(f) > v) f = std::nextafter(f, -INFINITY);
  return f;
}

float to_float_above(double v) {
  constexpr auto most = static_cast<double>(std::numeric_limits<float>::max());
  if (v >= most) return std::numeric_limits<float>::max();
  if (v <= -most) return -std::numeric_limits<float>::max();
  float f = static_cast<float>(v);
  if (static_cast<double>(f) < v) f = std::nextafter(f, INFINITY);
  return f;
}

double real(float f) {
  return static_cast<double>(f);
}

// The bin of a floored field over the reals: [value, value + step].
Interval bin_of(DoubleTarget t) {
  return {static_cast<double>(t.lo), static_cast<double>(t.hi) + kFloorStep};
}

Interval widened(Interval v, double margin) {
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

// The singles of a run to try, in order: the shortest texts first, then a
// few spread over the run nearest the middle of the guide first, then every
// other single of the run from that middle outwards, so that no single of
// the run is left out. The tail is walked lazily and its texts are left
// empty (the shortest is written once a single is chosen): a wide run is
// rarely walked far.
constexpr std::uint32_t kShortRun = 8;
constexpr int kSpread = 8;

template <class E>
struct RunChoices {
  std::vector<TypedNumber> head;
  std::size_t taken = 0;
  KeyRange range = kNoKey;  // the tail: every key of it not in the head
  std::uint32_t centre = 0;
  std::uint64_t offset = 0;

  bool in_head(std::uint32_t key) const {
    return std::any_of(head.begin(), head.end(),
                       [&](const TypedNumber& t) { return float_key(t.value) == key; });
  }

  // The next single to try, or none when the run is spent.
  std::optional<TypedNumber> next() {
    if (taken < head.size()) return head[taken++];
    while (!range.empty()) {
      const std::uint64_t below = centre - range.lo, above = range.hi - centre;
      // centre, centre + 1, centre - 1, centre + 2, ...
      const std::uint64_t step = (offset + 1) / 2;
      if (step > below && step > above) return std::nullopt;
      const bool up = offset % 2 == 1;
      ++offset;
      if (up ? step > above : step > below) continue;
      const std::uint32_t key = static_cast<std::uint32_t>(up ? centre + step : centre - step);
      if (!in_head(key)) return TypedNumber{std::string(), key_float(key)};
    }
    return std::nullopt;
  }
};

template <class E>
RunChoices<E> spread_choices(KeyRange range, Interval guide, bool shortest_first,
                             bool every_single) {
  RunChoices<E> out;
  if (range.whole()) {
    out.head = {{"0", 0.0f}};
    return out;
  }
  const double lo = real(key_float(range.lo)), hi = real(key_float(range.hi));
  double centre = (lo + hi) / 2;
  if (guide.bounded()) centre = std::clamp((guide.lo + guide.hi) / 2, lo, hi);
  const float mid = static_cast<float>(centre);
  const auto nearer = [&](float a, float b) {
    return std::fabs(real(a) - centre) < std::fabs(real(b) - centre);
  };
  if (range.hi - range.lo < kShortRun) {
    std::vector<TypedNumber>& all = out.head;
    for (std::uint32_t key = range.lo;; ++key) {
      all.push_back({shortest_text<E>(key_float(key)), key_float(key)});
      if (key == range.hi) break;
    }
    std::stable_sort(all.begin(), all.end(), [&](const TypedNumber& a, const TypedNumber& b) {
      return nearer(a.value, b.value);
    });
    std::stable_sort(all.begin(), all.end(), [](const TypedNumber& a, const TypedNumber& b) {
      return a.text.size() < b.text.size();
    });
    // The shortest few, then the rest from the middle out.
    const std::size_t head = shortest_first ? std::min(all.size(), kShortCandidates) : 0;
    std::stable_sort(
        all.begin() + static_cast<std::ptrdiff_t>(head), all.end(),
        [&](const TypedNumber& a, const TypedNumber& b) { return nearer(a.value, b.value); });
    return out;
  }
  std::vector<TypedNumber>& found = out.head;
  if (shortest_first) found = shortest_texts<E>(range, mid, kShortCandidates);
  const std::uint32_t mid_key = std::clamp(float_key(mid), range.lo, range.hi);
  std::vector<std::uint32_t> rest;
  {
    rest.push_back(mid_key);
    const std::uint64_t width = range.hi - range.lo;
    for (int n = 0; n <= kSpread; ++n)
      rest.push_back(range.lo +
                     static_cast<std::uint32_t>(width * static_cast<std::uint64_t>(n) / kSpread));
  }
  std::stable_sort(rest.begin(), rest.end(), [&](std::uint32_t a, std::uint32_t b) {
    return std::fabs(real(key_float(a)) - centre) < std::fabs(real(key_float(b)) - centre);
  });
  for (std::uint32_t key : rest) {
    if (!out.in_head(key)) found.push_back({shortest_text<E>(key_float(key)), key_float(key)});
  }
  if (every_single) {
    out.range = range;
    out.centre = mid_key;
  }
  return out;
}

// ---- The grid voltages --------------------------------------------------------

// What one plate voltage's chain asks of segment k: the slope in `slope` and
// E - b * slope in `intercept` (both over the reals: a floored field's bin),
// with the sizes of the singles whose rounding widens them.
struct ChainBins {
  Interval slope[kSegments], intercept[kSegments];
  double slope_size[kSegments], intercept_size[kSegments];
};

template <class E>
struct GridVoltageSearch {
  using A = Arithmetic<E>;
  enum Side { low, high };
  const Table& table;
  bool dropped[kSegments];
  Interval guide[2][kPoints];
  float ib[kPoints], eg[2][kPoints];
  float slope[2][kSegments], intercept[2][kSegments];
  std::string eg_text[2][kPoints];
  int budget;
  bool shortest_first = true;
  bool every_single = false;
  // The low side's chain first, to its end, then the high side's along it.
  bool split = false;
  long high_runs = 0;
  struct SlopeBin {
    bool found = false;
    float low_slope = 0;
    KeyRange keys = kNoKey;
  };
  mutable SlopeBin slope_bins[2][kSegments];

  GridVoltageSearch(const Table& t, const bool (&drop)[kSegments], int nodes)
      : table(t), budget(nodes) {
    std::copy(std::begin(drop), std::end(drop), dropped);
    ChainBins bins{};
    for (int k = 0; k < kSegments; ++k) {
      bins.slope[k] = bin_of(target(k, kSlopeLow));
      bins.intercept[k] = bin_of(target(k, kInterceptLow));
      bins.slope_size[k] = std::fabs(bins.slope[k].hi) + std::fabs(bins.slope[k].lo);
      bins.intercept_size[k] = std::fabs(bins.intercept[k].hi) + std::fabs(bins.intercept[k].lo);
    }
    float currents[kPoints];
    double spreads[kPoints];
    for (int j = 0; j < kPoints; ++j) {
      currents[j] = table.plate_current[j].front();
      spreads[j] = spread(table.plate_current[j]);
    }
    build_guide(guide[low], bins, currents, spreads);
    // The differences Eg_hi - Eg_lo: the changes' bins, the errors of both sides.
    ChainBins changes{};
    for (int k = 0; k < kSegments; ++k) {
      changes.slope[k] = bin_of(target(k, kSlopeDelta));
      changes.intercept[k] = bin_of(target(k, kInterceptDelta));
      changes.slope_size[k] =
          bins.slope_size[k] + std::fabs(bins.slope[k].lo + changes.slope[k].lo) * 2 + kFloorStep;
      changes.intercept_size[k] = bins.intercept_size[k] +
                                  std::fabs(bins.intercept[k].lo + changes.intercept[k].lo) * 2 +
                                  kFloorStep;
    }
    build_guide(guide[high], changes, currents, spreads);
  }

  const DoubleTarget& target(int k, Field f) const { return table.field[k][f]; }

  static double spread(const std::vector<float>& values) {
    const auto [lo, hi] = std::minmax_element(values.begin(), values.end());
    return real(*hi) - real(*lo);
  }

  // The Eg[k] from which the segments k..6 can all be met over the reals. A
  // stored single is within half a unit in its last place, at most 2^-24 of
  // its size, of the real value it stands for: the intercept of E - b s, the
  // slope of (Eg[k+1] - E) / d; the plate currents may be any of the singles
  // their text allows.
  void build_guide(Interval (&g)[kPoints], const ChainBins& bins, const float (&currents)[kPoints],
                   const double (&spreads)[kPoints]) const {
    constexpr double kHalfUnit = 0x1p-24;
    g[kSegments] = kEverything;
    for (int k = kSegments - 1; k >= 0; --k) {
      if (dropped[k]) {
        g[k] = kEverything;
        continue;
      }
      const double b = real(currents[k]);
      const double d = real(currents[k + 1]) - b;
      const Interval& s = bins.slope[k];
      const double slopes = std::max(std::fabs(s.lo), std::fabs(s.hi));
      const Interval c =
          widened(bins.intercept[k], kHalfUnit * bins.intercept_size[k] + spreads[k] * slopes);
      const Interval& next = g[k + 1];
      Interval out;
      if (!next.bounded()) {
        out = {c.lo + std::min(b * s.lo, b * s.hi), c.hi + std::max(b * s.lo, b * s.hi)};
      } else {
        const double slack =
            std::fabs(d) * kHalfUnit * bins.slope_size[k] + (spreads[k] + spreads[k + 1]) * slopes;
        out = project(s, c, widened(next, slack), b, d);
      }
      const double margin = 1e-12 * (1 + std::fabs(c.lo) + std::fabs(b * s.lo));
      g[k] = out.empty() ? kEverything : widened(out, margin);
    }
  }

  // {E : some s in S has E - b s in C and E + d s in G}.
  static Interval project(Interval s_bin, Interval c, Interval g, double b, double d) {
    double trial[6] = {s_bin.lo, s_bin.hi};
    int n = 2;
    if (b + d != 0)
      for (double ci : {c.lo, c.hi})
        for (double gi : {g.lo, g.hi}) {
          const double s = (gi - ci) / (b + d);
          if (s >= s_bin.lo && s <= s_bin.hi) trial[n++] = s;
        }
    Interval out{kUnbounded, -kUnbounded};
    for (int k = 0; k < n; ++k) {
      const double s = trial[k];
      const double lower = std::max(c.lo + b * s, g.lo - d * s);
      const double upper = std::min(c.hi + b * s, g.hi - d * s);
      const double tolerance = 1e-15 * (1 + std::fabs(lower) + std::fabs(upper));
      if (lower <= upper + tolerance) {
        out.lo = std::min(out.lo, lower);
        out.hi = std::max(out.hi, upper);
      }
    }
    return out;
  }

  // The slopes of segment k that meet its floored slope and intercept fields
  // from Eg[k] (the high side's fields are changes from the low side's).
  KeyRange slope_range(int k, Side side) const {
    const bool up = side == high;
    const float eg_k = eg[side][k];
    const DoubleTarget slope_target = target(k, up ? kSlopeDelta : kSlopeLow);
    const DoubleTarget intercept_target = target(k, up ? kInterceptDelta : kInterceptLow);
    const float s_low = up ? slope[low][k] : 0.0f, c_low = up ? intercept[low][k] : 0.0f;
    const auto slope_class = [&](std::uint32_t key) {
      const E s = A::x(key_float(key));
      return compare(A::floor4(up ? s - A::x(s_low) : s), slope_target);
    };
    // The bin depends on the segment alone at the low side, and on the low
    // slope at the high side: each is found once.
    SlopeBin& known = slope_bins[side][k];
    if (!known.found || (up && float_key(known.low_slope) != float_key(s_low))) {
      const double base = real(s_low);
      known.keys = find_keys(slope_class, float_key(to_float_below(base + slope_target.lo)),
                             float_key(to_float_above(base + slope_target.hi + kFloorStep)));
      known.found = true;
      known.low_slope = s_low;
    }
    const KeyRange slopes = known.keys;
    if (slopes.empty()) return slopes;
    const float b = ib[k];
    const auto intercept_class = [&](std::uint32_t key) {
      const float c = A::intercept(eg_k, b, key_float(key));
      const int sign = compare(A::floor4(up ? A::x(c) - A::x(c_low) : A::x(c)), intercept_target);
      return b > 0 ? -sign : sign;
    };
    if (b == 0.0f) return intercept_class(slopes.lo) == 0 ? slopes : kNoKey;
    return find_keys(intercept_class, slopes.lo, slopes.hi, slopes);
  }

  // The Eg[k+1] whose slope over segment k lies in `slopes`.
  KeyRange voltage_range(int k, Side side, KeyRange slopes) const {
    const float eg_k = eg[side][k];
    const float b0 = ib[k], b1 = ib[k + 1];
    const bool rising = b1 > b0;
    const auto voltage_class = [&](std::uint32_t key) {
      const std::uint32_t s = float_key(A::slope(eg_k, key_float(key), b0, b1));
      const int sign = s < slopes.lo ? -1 : s > slopes.hi ? 1 : 0;
      return rising ? sign : -sign;
    };
    const double d = real(b1) - real(b0);
    const double from = real(eg_k) + d * real(key_float(slopes.lo));
    const double to = real(eg_k) + d * real(key_float(slopes.hi));
    return find_keys(voltage_class, float_key(to_float_below(std::min(from, to))),
                     float_key(to_float_above(std::max(from, to))));
  }

  // The Eg[k+1] that meet segment k from Eg[k], inside the guide.
  KeyRange next_range(int k, Side side) const {
    KeyRange slopes = slope_range(k, side);
    if (slopes.empty()) return kNoKey;
    KeyRange next = voltage_range(k, side, slopes);
    const Interval g = guide_at(k + 1, side);
    if (g.bounded()) next = intersect(next, keys_of(g));
    return next;
  }

  // The high side's guide is one of differences from the low side.
  Interval guide_at(int i, Side side) const {
    Interval g = guide[side][i];
    if (side == high && g.bounded()) g = {g.lo + real(eg[low][i]), g.hi + real(eg[low][i])};
    return g;
  }

  // Whether segment i can still be met from Eg[i] as chosen, for some plate
  // current of point i + 1 (the low side chooses them; the high side takes
  // the low side's).
  bool still_open(int i, Side side) {
    if (i >= kSegments || dropped[i]) return true;
    if (side == high) return !next_range(i, high).empty();
    const float kept = ib[i + 1];
    bool open = false;
    for (float b : table.plate_current[i + 1]) {
      if (is_zero(A::x(b) - A::x(ib[i]))) continue;
      ib[i + 1] = b;
      if (!next_range(i, low).empty()) {
        open = true;
        break;
      }
    }
    ib[i + 1] = kept;
    return open;
  }

  // The guide is a necessary condition: outside it the later segments
  // cannot be met.
  RunChoices<E> choices(KeyRange exact, Interval g) const {
    KeyRange range = exact;
    if (g.bounded()) {
      range = intersect(exact, keys_of(g));
      if (range.empty()) return {};
    }
    return spread_choices<E>(range, g, shortest_first, every_single);
  }

  // The Eg[i] that meet segment i - 1 from Eg[i - 1], or every single.
  KeyRange reach(int i, Side side) const {
    if (i == 0 || dropped[i - 1]) return kEveryKey;
    KeyRange slopes = slope_range(i - 1, side);
    return slopes.empty() ? kNoKey : voltage_range(i - 1, side, slopes);
  }

  void settle(int k, Side side) {
    if (k < 0 || k >= kSegments || dropped[k]) return;
    slope[side][k] = A::slope(eg[side][k], eg[side][k + 1], ib[k], ib[k + 1]);
    intercept[side][k] = A::intercept(eg[side][k], ib[k], slope[side][k]);
  }

  // Step i takes Ib[i] and Eg_lo[i], then Eg_hi[i - 1]: the low side runs one
  // point ahead, so that each Eg_hi is chosen knowing the low slope and
  // intercept of the segment it starts, whose high fields are changes from
  // them. Each choice must leave its next segment open.
  bool step(int i) {
    if (--budget < 0) return false;
    if (split) return split_step(i);
    const State state = state_at(i);
    if (failed.count(state) != 0) return false;
    const bool found = i == kPoints ? high_step(i) : low_step(i);
    if (!found && budget >= 0) failed.insert(state);
    return found;
  }

  bool low_step(int i) {
    for (float b : table.plate_current[i]) {
      if (i > 0 && is_zero(A::x(b) - A::x(ib[i - 1]))) continue;
      ib[i] = b;
      const KeyRange exact = reach(i, low);
      if (exact.empty()) continue;
      RunChoices<E> run = choices(exact, guide[low][i]);
      while (std::optional<TypedNumber> lo = run.next()) {
        if (every_single && --budget < 0) return false;
        eg[low][i] = lo->value;
        eg_text[low][i] = lo->text;
        if (!still_open(i, low)) continue;
        settle(i - 1, low);
        if (split) {
          if (i + 1 == kPoints ? high_all() : step(i + 1)) return true;
        } else if (i == 0 ? step(1) : high_step(i)) {
          return true;
        }
        if (budget < 0) return false;
      }
    }
    return false;
  }

  // What step i depends on from the points before it: Ib[i - 2], Ib[i - 1],
  // Eg_lo[i - 1], Eg_hi[i - 2] and the low slope and intercept of segment
  // i - 2. A step that failed from one such state fails again from it.
  using State = std::array<std::uint32_t, 7>;
  struct StateHash {
    std::size_t operator()(const State& s) const {
      std::uint64_t h = 0x9e3779b97f4a7c15u;
      for (std::uint32_t v : s) h = (h ^ v) * 0x100000001b3u;
      return static_cast<std::size_t>(h ^ (h >> 29));
    }
  };
  std::unordered_set<State, StateHash> failed;

  State state_at(int i) const {
    const auto key = [](float f) { return float_key(f); };
    State st{static_cast<std::uint32_t>(i), 0, 0, 0, 0, 0, 0};
    if (i >= 1) {
      st[1] = key(ib[i - 1]);
      st[2] = key(eg[low][i - 1]);
    }
    if (i >= 2) {
      st[3] = key(ib[i - 2]);
      st[4] = key(eg[high][i - 2]);
      st[5] = key(slope[low][i - 2]);
      st[6] = key(intercept[low][i - 2]);
    }
    return st;
  }

  // The low side's rest depends on Ib[i - 1] and Eg_lo[i - 1] alone; only a
  // step whose low chain never reached its end failed for the low side's
  // sake, and only those are kept.
  bool split_step(int i) {
    const State state{static_cast<std::uint32_t>(i),
                      i >= 1 ? float_key(ib[i - 1]) : 0u,
                      i >= 1 ? float_key(eg[low][i - 1]) : 0u,
                      0u,
                      0u,
                      0u,
                      0u};
    if (failed.count(state) != 0) return false;
    const long before = high_runs;
    const bool found = low_step(i);
    if (!found && budget >= 0 && high_runs == before) failed.insert(state);
    return found;
  }

  // The high side along a whole low chain: its step j depends on Eg_hi[j - 1].
  std::unordered_set<std::uint64_t> high_failed;
  bool high_all() {
    ++high_runs;
    high_failed.clear();
    return high_only(0);
  }

  bool high_only(int j) {
    if (j == kPoints) return true;
    if (--budget < 0) return false;
    const std::uint64_t state =
        (static_cast<std::uint64_t>(j) << 32) | (j >= 1 ? float_key(eg[high][j - 1]) : 0u);
    if (high_failed.count(state) != 0) return false;
    const KeyRange exact = reach(j, high);
    if (!exact.empty()) {
      RunChoices<E> run = choices(exact, guide_at(j, high));
      while (std::optional<TypedNumber> hi = run.next()) {
        if (every_single && --budget < 0) return false;
        eg[high][j] = hi->value;
        eg_text[high][j] = hi->text;
        if (j < kSegments && !dropped[j] && next_range(j, high).empty()) continue;
        settle(j - 1, high);
        if (high_only(j + 1)) return true;
        if (budget < 0) return false;
      }
    }
    high_failed.insert(state);
    return false;
  }

  // Eg_hi[i - 1], then on to step i + 1.
  bool high_step(int i) {
    const int j = i - 1;
    const KeyRange exact = reach(j, high);
    if (exact.empty()) return false;
    RunChoices<E> run = choices(exact, guide_at(j, high));
    while (std::optional<TypedNumber> hi = run.next()) {
      if (every_single && --budget < 0) return false;
      eg[high][j] = hi->value;
      eg_text[high][j] = hi->text;
      if (j < kSegments && !dropped[j] && next_range(j, high).empty()) continue;
      settle(j - 1, high);
      if (i == kPoints || step(i + 1)) return true;
      if (budget < 0) return false;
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
      const double margin = 1e-6 * (std::fabs(g.lo) + std::fabs(g.hi)) + 1e-10;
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
      below |= real(a) < within->lo;
      above |= real(a) > within->hi;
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
      double wanted = 0;
      if (j < kSegments && !dropped[j])
        wanted = static_cast<double>(table.field[j][value_field].lo) + kFloorStep / 2;
      else
        wanted = real(adjusted[j - 1]) + static_cast<double>(table.field[j - 1][change_field].lo) +
                 kFloorStep / 2;
      const double centre = wanted + static_cast<double>(round_to_double(product[j]));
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
Recovery recover_answers(std::string_view file_bytes, bool name_lines) {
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
  // First with each plate current the single of its shortest text, which is
  // the one typed whenever 7 digits or fewer were; then with every single
  // its text allows. Each way twice with a few singles of each run (the
  // shortest texts first, then the middle of every run first: longer texts,
  // clear of the runs' edges), then once with every single of every run.
  Table nearest = table;
  for (std::vector<float>& c : nearest.plate_current) c.resize(1);
  name_lost_segments(
      [&](const bool(&drop)[kSegments]) {
        // Each pass: which plate currents, its budget, shortest texts
        // first or not, and every single of every run (split by side).
        struct Pass {
          const Table* currents;
          int budget;
          bool shortest_first;
          bool every_single;
        };
        const Pass passes[] = {
            {&nearest, kFirstBudget, true, false},
            {&nearest, kFirstBudget, false, false},
            {&nearest, kNearestEverySingleBudget, true, true},
            {&table, kNodeBudget, true, false},
            {&table, kNodeBudget, false, false},
            {&table, kEverySingleBudget, true, true},
        };
        bool ok = false;
        for (const Pass& pass : passes) {
          voltages.emplace(*pass.currents, drop, pass.budget);
          voltages->shortest_first = pass.shortest_first;
          voltages->every_single = pass.every_single;
          voltages->split = pass.every_single;
          ok = voltages->step(0);
          if (ok) break;
        }
        return ok;
      },
      dropped, lost, name_lines);
  bool dropped_low[kSegments], dropped_high[kSegments];
  std::copy(std::begin(dropped), std::end(dropped), dropped_low);
  std::copy(std::begin(dropped), std::end(dropped), dropped_high);
  std::optional<GridCurrentSearch<E>> low, high;
  float eb_low = 1.0f, eb_high = 1.0f;
  name_lost_segments(
      [&](const bool(&drop)[kSegments]) {
        low.emplace(table, kAdjLow, kAdjLowDelta, drop);
        return low->run(voltages->eg[0], voltages->ib, plate_voltages[0], eb_low);
      },
      dropped_low, lost, name_lines);
  name_lost_segments(
      [&](const bool(&drop)[kSegments]) {
        high.emplace(table, kAdjHigh, kAdjHighDelta, drop);
        return high->run(voltages->eg[1], voltages->ib, plate_voltages[1], eb_high);
      },
      dropped_high, lost, name_lines);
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
  for (int side = 0; side < 2; ++side)
    for (int j = 0; j < kPoints; ++j)
      if (voltages->eg_text[side][j].empty())
        voltages->eg_text[side][j] = shortest_text<E>(voltages->eg[side][j]);
  a[11] = joined(voltages->eg_text[0]);
  a[12] = joined(voltages->eg_text[1]);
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

template Recovery recover_answers<SoftExtended>(std::string_view, bool);
#if KESTRIN_EXTENDED_IS_X87
template Recovery recover_answers<X87Extended>(std::string_view, bool);
#endif

}  // namespace kestrin
