// SPDX-License-Identifier: MIT
// The low plate voltage's chain is a relation between neighbouring grid
// voltages alone, so the set of Eg_lo[j] from which the rest of it can be met
// is computed exactly, from the last point back, for each plate current the
// file's text allows. The search then walks the points forward, choosing
// Eg_lo (and the plate current) only inside those sets: the low chain never
// runs into a dead end. The high plate voltage's fields are changes from the
// low one's, so its segment k depends on the low slope and intercept chosen
// there; its voltages are carried as the exact set they can still be, given
// the low choices so far, and chosen at the end, from the last point back.
// A low choice that leaves the high set empty is undone at once; a point
// that failed from the same state (its current, its voltage, the high set)
// is not tried again. The first passes try only a few choices at each point,
// so that one wrong early choice cannot spend the whole budget.
#include "app/answer_search/grid_voltage_search.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <unordered_set>
#include <vector>

#include "app/answer_search/chain_link.h"
#include "app/answer_search/change_guide.h"
#include "app/answer_search/real_interval.h"
#include "app/answer_search/set_choices.h"
#include "console/numbers/extended.h"

namespace kestrin {
namespace {

template <class E>
struct VoltageSearch {
  using A = CurveSteps<E>;
  using Link = ChainLink<E>;
  enum Side { low, high };

  const Table& table;
  bool dropped[kSegments];
  // low_links[k][i][i2]: segment k with plate currents i at its first point
  // and i2 at its second.
  std::vector<std::vector<Link>> low_links[kSegments];
  // rest[j][i]: the Eg_lo[j] (with current i) from which segments j..6 can be met.
  std::vector<KeySet> rest[kPoints];
  // starts[k][i][i2]: the hull of the Eg_lo[k] that reach rest[k + 1][i2].
  std::vector<std::vector<KeyRange>> starts[kSegments];
  // high_rest[j][i]: a bound on the Eg_hi[j] from which segments j..6 can be met.
  std::vector<KeySet> high_rest[kPoints];

  SearchBudget& budget;
  int current[kPoints] = {};
  std::uint32_t eg_low[kPoints] = {};
  std::string eg_low_text[kPoints];
  KeySet high_set[kPoints];
  Link high_links[kSegments];
  std::unordered_set<std::uint64_t> failed;
  bool high_failed = false;  // a choice of the high voltages failed since walk() began
  GridVoltages found{};

  ChangeGuide guide;

  VoltageSearch(const Table& t, const bool (&drop)[kSegments], SearchBudget& spend)
      : table(t), budget(spend), guide(change_guide(t, drop)) {
    std::copy(std::begin(drop), std::end(drop), dropped);
  }

  const DoubleTarget& target(int k, RowField f) const { return table.field[k][f]; }
  float ib(int j, int i) const { return table.plate_current[j][static_cast<std::size_t>(i)]; }
  int currents(int j) const { return static_cast<int>(table.plate_current[j].size()); }

  // The singles v with floor4(v - base) a field's value for some base of
  // [lo, hi]: a run, since floor4(v - base) never falls as v rises.
  static KeyRange floored_over(DoubleTarget t, float lo, float hi) {
    const auto not_below = [&](std::uint32_t key) {
      return A::floor4(A::x(key_float(key)) - A::x(lo)) >= t.lo;
    };
    const auto above = [&](std::uint32_t key) {
      return A::floor4(A::x(key_float(key)) - A::x(hi)) > t.hi;
    };
    const std::uint64_t first =
        first_key(not_below, kLowestKey, kHighestKey, key_near(static_cast<double>(lo) + t.lo));
    const std::uint64_t past = first_key(above, kLowestKey, kHighestKey,
                                         key_near(static_cast<double>(hi) + t.hi + kFloorStep));
    return keys_in({first, past - 1});
  }

  static KeyRange floored(DoubleTarget t, float base) { return floored_over(t, base, base); }

  Link low_link(int k, int i, int i2) const {
    if (dropped[k]) return Link();
    return Link(ib(k, i), ib(k + 1, i2), floored(target(k, kSlopeLow), 0.0f),
                floored(target(k, kInterceptLow), 0.0f), &budget);
  }

  void build_rest() {
    for (int i = 0; i < currents(kSegments); ++i) rest[kSegments].push_back(kEverySingle);
    for (int k = kSegments - 1; k >= 0; --k) {
      low_links[k].resize(static_cast<std::size_t>(currents(k)));
      starts[k].resize(static_cast<std::size_t>(currents(k)));
      for (int i = 0; i < currents(k); ++i) {
        KeySet from;
        for (int i2 = 0; i2 < currents(k + 1); ++i2) {
          low_links[k][static_cast<std::size_t>(i)].push_back(low_link(k, i, i2));
          const KeySet part = low_links[k][static_cast<std::size_t>(i)].back().reaching(
              kEverySingle, rest[k + 1][static_cast<std::size_t>(i2)]);
          from.insert(from.end(), part.begin(), part.end());
          starts[k][static_cast<std::size_t>(i)].push_back(hull(part));
        }
        normalize(from);
        rest[k].push_back(std::move(from));
      }
    }
  }

  // The high link of segment k for every low slope of `sr` and every low
  // intercept they give from the Eg_lo of `er`: each exact high link of one
  // of them is part of it.
  Link high_envelope(const Link& lo_link, int k, KeyRange er, KeyRange sr) const {
    KeyRange cr{er.lo, er.hi};  // with b0 = 0 the intercept is Eg_lo itself
    if (lo_link.b0 > 0.0f) cr = {lo_link.c_key(er.lo, sr.hi), lo_link.c_key(er.hi, sr.lo)};
    if (lo_link.b0 < 0.0f) cr = {lo_link.c_key(er.lo, sr.lo), lo_link.c_key(er.hi, sr.hi)};
    cr = intersect(cr, lo_link.intercepts);
    if (cr.empty()) return Link(0.0f, 0.0f, kNoKey, kNoKey);
    return Link(lo_link.b0, lo_link.b1,
                floored_over(target(k, kSlopeDelta), key_float(sr.lo), key_float(sr.hi)),
                floored_over(target(k, kInterceptDelta), key_float(cr.lo), key_float(cr.hi)),
                &budget);
  }

  // ... for every Eg_lo[k] that reaches the rest of the low chain.
  Link high_envelope(int k, int i, int i2) const {
    if (dropped[k]) return Link();
    const Link& lo_link = low_links[k][static_cast<std::size_t>(i)][static_cast<std::size_t>(i2)];
    const KeyRange er = intersect(
        starts[k][static_cast<std::size_t>(i)][static_cast<std::size_t>(i2)], lo_link.hull);
    if (lo_link.impossible || er.empty()) return Link(0.0f, 0.0f, kNoKey, kNoKey);
    const KeyRange sr = lo_link.slope_run(er);
    if (sr.empty()) return Link(0.0f, 0.0f, kNoKey, kNoKey);
    return high_envelope(lo_link, k, er, sr);
  }

  void build_high_rest() {
    for (int i = 0; i < currents(kSegments); ++i) high_rest[kSegments].push_back(kEverySingle);
    for (int k = kSegments - 1; k >= 0; --k) {
      for (int i = 0; i < currents(k); ++i) {
        KeySet from;
        for (int i2 = 0; i2 < currents(k + 1); ++i2) {
          const KeySet part = high_envelope(k, i, i2).reaching(
              kEverySingle, high_rest[k + 1][static_cast<std::size_t>(i2)]);
          from.insert(from.end(), part.begin(), part.end());
        }
        normalize(from);
        high_rest[k].push_back(std::move(from));
      }
    }
  }

  // The high set cut to the changes from Eg_lo[j] the guide allows.
  KeySet within_guide(const KeySet& set, int j, float eg) const {
    const Interval& g = guide.at[j];
    if (!g.bounded()) return set;
    const double e = static_cast<double>(eg);
    const float lo = to_float_above(e + g.lo), hi = to_float_below(e + g.hi);
    if (!(lo <= hi)) return {};
    return intersect(set, KeyRange{float_key(lo), float_key(hi)});
  }

  std::uint64_t state_of(int k) const {
    std::uint64_t h = 0x9e3779b97f4a7c15u ^ static_cast<std::uint64_t>(k);
    const auto mix = [&](std::uint64_t v) {
      h ^= v + 0x9e3779b97f4a7c15u + (h << 6) + (h >> 2);
      h *= 0xff51afd7ed558ccdu;
    };
    mix(static_cast<std::uint64_t>(current[k]));
    mix(eg_low[k]);
    for (const KeyRange& r : high_set[k]) mix((static_cast<std::uint64_t>(r.lo) << 32) | r.hi);
    return h;
  }

  // The Eg_lo[k + 1] reached from Eg_lo[k] = e, in runs of one slope each,
  // after which the high set can still go on. Found lazily by halving runs:
  // a run is dropped when the high link for all its slopes and intercepts at
  // once reaches nothing, so a dense run of useless choices costs a few
  // links, not one each. Runs nearer the preferred single are halved first.
  struct SlopeRuns {
    struct Found {
      Link high_link;  // for one slope and its intercept: exact
      KeyRange run;
      KeySet reached;
    };
    std::vector<KeyRange> stack;
    std::uint32_t preferred;
  };

  std::optional<typename SlopeRuns::Found> next_slope_run(SlopeRuns& runs, const Link& low_link_k,
                                                          int k, int i2, std::uint32_t e) {
    const KeyRange allowed = intersect(keys_in(low_link_k.slopes_from(e)), low_link_k.slopes);
    while (!runs.stack.empty()) {
      if (!budget.choose()) return std::nullopt;
      const KeyRange q = runs.stack.back();
      runs.stack.pop_back();
      KeyRange r{low_link_k.s_key(e, q.lo), low_link_k.s_key(e, q.hi)};
      if (r.lo > r.hi) std::swap(r.lo, r.hi);
      r = intersect(r, allowed);
      if (r.empty()) continue;
      Link envelope = high_envelope(low_link_k, k, {e, e}, r);
      const KeySet& later = high_rest[k + 1][static_cast<std::size_t>(i2)];
      if (!envelope.reaches(high_set[k], later)) continue;
      if (r.lo != r.hi) {
        if (q.lo == q.hi) continue;  // (one E' has one slope)
        const std::uint32_t m = q.lo + (q.hi - q.lo) / 2;
        const KeyRange below{q.lo, m}, above{m + 1, q.hi};
        const bool prefer_below = runs.preferred <= m;
        runs.stack.push_back(prefer_below ? above : below);
        runs.stack.push_back(prefer_below ? below : above);
        continue;
      }
      KeySet reached = intersect(envelope.image(high_set[k]), later);
      if (reached.empty()) continue;
      return typename SlopeRuns::Found{std::move(envelope), q, std::move(reached)};
    }
    return std::nullopt;
  }

  // Point k is chosen (its current, Eg_lo, and the set of Eg_hi); on to k + 1.
  bool walk(int k) {
    if (k == kSegments) return choose_high();
    if (!budget.choose()) return false;
    const std::uint64_t state = state_of(k);
    if (failed.count(state) != 0) return false;
    const bool failed_before = high_failed;
    high_failed = false;
    const int i = current[k];
    const std::uint32_t e = eg_low[k];
    int tries = 0;
    for (int i2 = 0; i2 < currents(k + 1) && tries <= choice_limit; ++i2) {
      const Link& link = low_links[k][static_cast<std::size_t>(i)][static_cast<std::size_t>(i2)];
      if (link.impossible) continue;
      const KeySet& later = rest[k + 1][static_cast<std::size_t>(i2)];
      if (dropped[k]) {
        high_links[k] = Link();
        SetChoices<E> next(later);
        while (std::optional<TypedNumber> e1 = next.next()) {
          if (!budget.choose()) return false;
          high_set[k + 1] =
              within_guide(high_rest[k + 1][static_cast<std::size_t>(i2)], k + 1, e1->value);
          if (high_set[k + 1].empty()) continue;
          if (++tries > choice_limit) break;
          if (step_to(k, i2, *e1)) return true;
          if (budget.spent()) return false;
        }
        continue;
      }
      const KeySet reachable = intersect(later, link.reach(e));
      if (reachable.empty()) continue;
      SlopeRuns runs;
      {
        SetChoices<E> shortest(reachable);
        runs.preferred = float_key(shortest.next()->value);
      }
      // The run holding the preferred single is halved first.
      for (const KeyRange& r : reachable)
        if (!(r.lo <= runs.preferred && runs.preferred <= r.hi)) runs.stack.push_back(r);
      for (const KeyRange& r : reachable)
        if (r.lo <= runs.preferred && runs.preferred <= r.hi) runs.stack.push_back(r);
      while (std::optional<typename SlopeRuns::Found> found_run =
                 next_slope_run(runs, link, k, i2, e)) {
        high_links[k] = std::move(found_run->high_link);
        SetChoices<E> next(KeySet{found_run->run});
        while (std::optional<TypedNumber> e1 = next.next()) {
          if (!budget.choose()) return false;
          high_set[k + 1] = within_guide(found_run->reached, k + 1, e1->value);
          if (high_set[k + 1].empty()) continue;
          if (++tries > choice_limit) break;
          if (step_to(k, i2, *e1)) return true;
          if (budget.spent()) return false;
        }
        if (tries > choice_limit) break;
      }
      if (budget.spent()) return false;
    }
    // In the last pass not when a choice of the high voltages failed below:
    // that depends on the links chosen before k as well, which the state
    // does not hold. (The first passes only look for a quick way through.)
    if (!high_failed || choice_limit != kChoiceLimits[2]) failed.insert(state);
    high_failed = high_failed || failed_before;
    return false;
  }

  bool step_to(int k, int i2, const TypedNumber& e1) {
    current[k + 1] = i2;
    eg_low[k + 1] = float_key(e1.value);
    eg_low_text[k + 1] = e1.text;
    return walk(k + 1);
  }

  // The high voltages from the last point back, each inside the set the
  // forward pass left for it and reaching the one chosen after it. Where a
  // link is only bounded its set may hold a voltage no earlier one reaches:
  // then the next of a few choices is taken.
  static constexpr int kHighChoices = 4;

  bool choose_high_from(int j, const KeySet& options) {
    SetChoices<E> pick(options);
    for (int tries = 0; tries < kHighChoices; ++tries) {
      const std::optional<TypedNumber> chosen = pick.next();
      if (!chosen || !budget.choose()) return false;
      found.eg[high][j] = chosen->value;
      found.eg_text[high][static_cast<std::size_t>(j)] = chosen->text;
      if (j == 0) return accepted();
      const KeySet before =
          high_links[j - 1].reaching_one(high_set[j - 1], float_key(chosen->value));
      if (!before.empty() && choose_high_from(j - 1, before)) return true;
    }
    return false;
  }

  bool choose_high() {
    for (int j = 0; j < kPoints; ++j) {
      found.ib[j] = ib(j, current[j]);
      found.eg[low][j] = key_float(eg_low[j]);
      found.eg_text[low][static_cast<std::size_t>(j)] = eg_low_text[j];
    }
    if (high_set[kSegments].empty() || !choose_high_from(kSegments, high_set[kSegments])) {
      high_failed = true;
      return false;
    }
    return true;
  }

  // Voltages found: taken when the caller's check (the grid currents) takes
  // them, else the search goes on for others, up to kMostChecks of them; the
  // first found is kept for when none is taken.
  static constexpr int kMostChecks = 64;
  const VoltageCheck* check = nullptr;
  std::optional<GridVoltages> first_found;
  int checks_left = kMostChecks;

  bool accepted() {
    if (check == nullptr) return true;
    if (!first_found) first_found = found;
    if (checks_left <= 0) {
      found = *first_found;
      return true;
    }
    --checks_left;
    if ((*check)(found)) return true;
    high_failed = true;  // the check depends on every voltage chosen
    return false;
  }

  // Each pass tries at most so many choices at each point (the last pass
  // every one): a wrong early choice under which the later points can be
  // chosen in very many ways costs a few tries before the next is taken.
  static constexpr int kChoiceLimits[] = {3, 12, std::numeric_limits<int>::max()};
  int choice_limit = 0;

  bool run() {
    build_rest();
    build_high_rest();
    for (int limit : kChoiceLimits) {
      choice_limit = limit;
      failed.clear();
      for (int i = 0; i < currents(0); ++i) {
        SetChoices<E> first(rest[0][static_cast<std::size_t>(i)]);
        int tries = 0;
        while (std::optional<TypedNumber> e0 = first.next()) {
          if (!budget.choose()) return false;
          current[0] = i;
          eg_low[0] = float_key(e0->value);
          eg_low_text[0] = e0->text;
          high_set[0] = within_guide(high_rest[0][static_cast<std::size_t>(i)], 0, e0->value);
          if (high_set[0].empty()) continue;
          if (++tries > choice_limit) break;
          if (walk(0)) return true;
          if (budget.spent()) return false;
        }
      }
    }
    return false;
  }
};

}  // namespace

template <class E>
std::optional<GridVoltages> find_grid_voltages(const Table& table, const bool (&dropped)[kSegments],
                                               SearchBudget& budget, const VoltageCheck* check) {
  VoltageSearch<E> search(table, dropped, budget);
  search.check = check;
  if (!search.run()) return search.first_found;
  return search.found;
}

template std::optional<GridVoltages> find_grid_voltages<SoftExtended>(const Table&,
                                                                      const bool (&)[kSegments],
                                                                      SearchBudget&,
                                                                      const VoltageCheck*);
#if KESTRIN_EXTENDED_IS_X87
template std::optional<GridVoltages> find_grid_voltages<X87Extended>(const Table&,
                                                                     const bool (&)[kSegments],
                                                                     SearchBudget&,
                                                                     const VoltageCheck*);
#endif

}  // namespace kestrin
