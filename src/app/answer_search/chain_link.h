// SPDX-License-Identifier: MIT
// One segment of one plate voltage's chain, as a relation between the grid
// voltage E at its first point and E' at its second: the single slope
// s = (E' - E) / (b1 - b0) must be one of `slopes` and the single intercept
// c = E - b0 s one of `intercepts`, both computed as the program does.
//
// For each E the slopes allowed are a run (c moves one way with s) and so
// are the E' (s moves one way with E'): reach(E) = [L(E), H(E)]. Where the
// signs of b0 and of b1 - b0 agree, L and H never fall as E rises, exactly,
// since every step is a monotone rounding; then the image of a run of E is
// [L(a), H(z)] once the reaches of its ends overlap, and its E reaching a
// set F are all of the run once F meets the part every reach holds, so a
// dense run is settled from its ends and a sparse one is split down to its
// singles. Otherwise each slope of a small run is its own monotone piece;
// beyond that a run's image is bounded by its ends reached with every slope
// it meets (a set too wide, never too narrow), and the E of one E' are found
// among a few candidates tried one by one. A run split too often is bounded
// the same way; the proof of the answers decides in the end.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "app/answer_search/curve_steps.h"
#include "app/answer_search/key_search.h"
#include "app/answer_search/key_set.h"
#include "app/answer_search/search_budget.h"
#include "app/answer_search/set_choices.h"

namespace kestrin {

template <class E>
struct ChainLink {
  using A = CurveSteps<E>;
  // Slopes taken one by one in a set operation; singles walked one by one.
  static constexpr std::uint64_t kMostPieces = 64;
  static constexpr std::uint64_t kMostWalked = 1 << 14;
  // Runs halved in one set operation; beyond that a run is bounded by the
  // reaches of its ends (a set a little too wide, never too narrow).
  static constexpr int kMostSplits = 256;
  mutable int splits = 0;

  float b0 = 0, b1 = 0;
  KeyRange slopes = kEveryKey, intercepts = kEveryKey;
  bool free = true;  // a segment left out: every pair of voltages
  bool impossible = false;

  // A part of the relation on which reach is monotone: the whole link, or
  // one slope of it.
  struct Piece {
    KeyRange domain;
    bool one_slope;
    std::uint32_t slope;
  };
  bool monotone = true;
  KeyRange hull = kEveryKey;
  mutable std::unordered_map<std::uint32_t, KeyRange> starts;  // the E of each slope asked for

  ChainLink() = default;
  ChainLink(float first_current, float second_current, KeyRange s, KeyRange c,
            SearchBudget* spend = nullptr)
      : b0(first_current),
        b1(second_current),
        slopes(s),
        intercepts(c),
        free(false),
        budget(spend) {
    const double d = static_cast<double>(b1) - static_cast<double>(b0);
    impossible = s.empty() || c.empty() || is_zero(A::x(b1) - A::x(b0));
    if (impossible) return;
    hull = start_hull();
    monotone = (b0 >= 0.0f && d > 0) || (b0 < 0.0f && d < 0);
  }

  KeyRange starts_with(std::uint32_t s) const {
    auto it = starts.find(s);
    if (it == starts.end()) it = starts.emplace(s, starts_of(s)).first;
    return it->second;
  }

  // The slopes met from some E of a run (the ends of the slopes allowed
  // move one way with E).
  KeyRange slope_run(KeyRange r) const {
    Span t{slopes.lo, slopes.hi};
    if (b0 > 0.0f) t = {slopes_from(r.lo).lo, slopes_from(r.hi).hi};
    if (b0 < 0.0f) t = {slopes_from(r.hi).lo, slopes_from(r.lo).hi};
    return intersect(keys_in(t), slopes);
  }

  // The monotone pieces over a run of E inside the hull; none when the run
  // meets more slopes than `most` (then only bounds are had).
  std::optional<std::vector<Piece>> pieces_over(KeyRange r, std::uint64_t most) const {
    if (monotone) return std::vector<Piece>{{r, false, 0}};
    const KeyRange run = slope_run(r);
    std::vector<Piece> out;
    if (run.empty()) return out;
    if (static_cast<std::uint64_t>(run.hi - run.lo) >= most) return std::nullopt;
    for (std::uint32_t key = run.lo;; ++key) {
      const KeyRange domain = intersect(starts_with(key), r);
      if (!domain.empty()) out.push_back({domain, true, key});
      if (key == run.hi) break;
    }
    return out;
  }

  // Every E' reached from a run, and more: from its ends with every slope
  // the run meets.
  KeyRange image_bound(KeyRange r) const {
    const KeyRange run = slope_run(r);
    if (run.empty()) return kNoKey;
    const Span t{run.lo, run.hi};
    return keys_in({reach_with(r.lo, t).lo, reach_with(r.hi, t).hi});
  }

  double d_real() const { return static_cast<double>(b1) - static_cast<double>(b0); }
  // Every step of the curve tried is taken from the search's budget (none
  // for a link made alone).
  SearchBudget* budget = nullptr;

  std::uint32_t c_key(std::uint32_t e, std::uint32_t s) const {
    if (budget != nullptr) budget->step();
    return float_key(A::intercept(key_float(e), b0, key_float(s)));
  }
  std::uint32_t s_key(std::uint32_t e, std::uint32_t e1) const {
    if (budget != nullptr) budget->step();
    return float_key(A::slope(key_float(e), key_float(e1), b0, b1));
  }

  // The E whose intercept with slope s is one of the intercepts.
  KeyRange starts_of(std::uint32_t s) const {
    const std::uint32_t hint =
        key_near(static_cast<double>(key_float(intercepts.lo)) +
                 static_cast<double>(b0) * static_cast<double>(key_float(s)));
    const std::uint64_t lo =
        first_key([&](std::uint32_t e) { return c_key(e, s) >= intercepts.lo; }, kLowestKey,
                  kHighestKey, hint);
    const std::uint64_t hi = first_key([&](std::uint32_t e) { return c_key(e, s) > intercepts.hi; },
                                       kLowestKey, kHighestKey, hint);
    return keys_in({lo, hi - 1});
  }

  // Every E from which some slope meets the intercepts.
  KeyRange start_hull() const {
    if (b0 == 0.0f) return intercepts;
    const std::uint32_t most_c = b0 > 0.0f ? slopes.lo : slopes.hi;
    const std::uint32_t least_c = b0 > 0.0f ? slopes.hi : slopes.lo;
    const KeyRange a = starts_of(most_c), b = starts_of(least_c);
    if (a.empty() && b.empty()) return kNoKey;
    // c(E, most_c) >= lowest intercept from a.lo on; c(E, least_c) <= highest up to b.hi.
    const std::uint32_t hint =
        key_near(static_cast<double>(key_float(intercepts.lo)) +
                 static_cast<double>(b0) * static_cast<double>(key_float(most_c)));
    const std::uint64_t lo =
        first_key([&](std::uint32_t e) { return c_key(e, most_c) >= intercepts.lo; }, kLowestKey,
                  kHighestKey, a.empty() ? hint : a.lo);
    const std::uint64_t hi =
        first_key([&](std::uint32_t e) { return c_key(e, least_c) > intercepts.hi; }, kLowestKey,
                  kHighestKey, b.empty() ? hint : b.hi);
    return keys_in({lo, hi - 1});
  }

  // The slopes allowed from E, with ends that never fall as E rises (for
  // b0 >= 0; never rise for b0 < 0), empty when lo > hi.
  Span slopes_from(std::uint32_t e) const {
    if (b0 == 0.0f) {
      if (e < intercepts.lo) return {slopes.lo, static_cast<std::uint64_t>(slopes.lo) - 1};
      if (e > intercepts.hi) return {static_cast<std::uint64_t>(slopes.hi) + 1, slopes.hi};
      return {slopes.lo, slopes.hi};
    }
    const double er = static_cast<double>(key_float(e));
    const double br = static_cast<double>(b0);
    const std::uint32_t h_lo = key_near(
        (er - static_cast<double>(key_float(b0 > 0.0f ? intercepts.hi : intercepts.lo))) / br);
    const std::uint32_t h_hi = key_near(
        (er - static_cast<double>(key_float(b0 > 0.0f ? intercepts.lo : intercepts.hi))) / br);
    Span t{};
    if (b0 > 0.0f) {
      t.lo = first_key([&](std::uint32_t s) { return c_key(e, s) <= intercepts.hi; }, slopes.lo,
                       slopes.hi, h_lo);
      t.hi = first_key([&](std::uint32_t s) { return c_key(e, s) < intercepts.lo; }, slopes.lo,
                       slopes.hi, h_hi) -
             1;
    } else {
      t.lo = first_key([&](std::uint32_t s) { return c_key(e, s) >= intercepts.lo; }, slopes.lo,
                       slopes.hi, h_lo);
      t.hi = first_key([&](std::uint32_t s) { return c_key(e, s) > intercepts.hi; }, slopes.lo,
                       slopes.hi, h_hi) -
             1;
    }
    return t;
  }

  // The E' whose slope from E lies in t.
  Span reach_with(std::uint32_t e, Span t) const {
    const double d = d_real();
    const double er = static_cast<double>(key_float(e));
    const auto slope_value = [](std::uint64_t key) {
      return static_cast<double>(key_float(
          static_cast<std::uint32_t>(std::clamp<std::uint64_t>(key, kLowestKey, kHighestKey))));
    };
    const std::uint32_t h_lo = key_near(er + d * slope_value(d > 0 ? t.lo : t.hi));
    const std::uint32_t h_hi = key_near(er + d * slope_value(d > 0 ? t.hi : t.lo));
    if (d > 0) {
      return {first_key([&](std::uint32_t e1) { return s_key(e, e1) >= t.lo; }, kLowestKey,
                        kHighestKey, h_lo),
              first_key([&](std::uint32_t e1) { return s_key(e, e1) > t.hi; }, kLowestKey,
                        kHighestKey, h_hi) -
                  1};
    }
    return {first_key([&](std::uint32_t e1) { return s_key(e, e1) <= t.hi; }, kLowestKey,
                      kHighestKey, h_lo),
            first_key([&](std::uint32_t e1) { return s_key(e, e1) < t.lo; }, kLowestKey,
                      kHighestKey, h_hi) -
                1};
  }

  Span reach_in(const Piece& p, std::uint32_t e) const {
    return reach_with(e, p.one_slope ? Span{p.slope, p.slope} : slopes_from(e));
  }

  // Every E' reached from E.
  KeyRange reach(std::uint32_t e) const {
    if (free) return kEveryKey;
    if (impossible) return kNoKey;
    return keys_in(reach_with(e, slopes_from(e)));
  }

  // ---- Sets ----------------------------------------------------------------

  KeySet image(const KeySet& from) const {
    if (free) return from.empty() ? KeySet{} : kEverySingle;
    splits = 0;
    KeySet out;
    if (impossible) return out;
    for (const KeyRange& r : intersect(from, hull)) {
      const std::optional<std::vector<Piece>> pieces = pieces_over(r, kMostPieces);
      if (!pieces) {
        out.push_back(image_bound(r));
        continue;
      }
      for (const Piece& p : *pieces) {
        const KeyRange& q = p.domain;
        image_of(p, q.lo, q.hi, reach_in(p, q.lo), reach_in(p, q.hi), out);
      }
    }
    normalize(out);
    return out;
  }

  void image_of(const Piece& p, std::uint32_t a, std::uint32_t z, Span ra, Span rz,
                KeySet& out) const {
    if (rz.lo <= ra.hi + 1 || ++splits > kMostSplits) {
      out.push_back(keys_in({ra.lo, rz.hi}));
      return;
    }
    if (z - a <= 1) {
      out.push_back(keys_in(ra));
      if (z != a) out.push_back(keys_in(rz));
      return;
    }
    const std::uint32_t m = a + (z - a) / 2;
    image_of(p, a, m, ra, reach_in(p, m), out);
    image_of(p, m + 1, z, reach_in(p, m + 1), rz, out);
  }

  // The E of `within` that reach some E' of `to`.
  KeySet reaching(const KeySet& within, const KeySet& to) const {
    if (free) return to.empty() ? KeySet{} : within;
    splits = 0;
    KeySet out;
    if (impossible || to.empty()) return out;
    for (const KeyRange& r : intersect(within, hull)) {
      const std::optional<std::vector<Piece>> pieces = pieces_over(r, kMostPieces);
      if (!pieces) {
        if (meets(to, image_bound(r))) out.push_back(r);
        continue;
      }
      for (const Piece& p : *pieces) {
        const KeyRange& q = p.domain;
        reaching_of(p, to, q.lo, q.hi, reach_in(p, q.lo), reach_in(p, q.hi), out);
      }
    }
    normalize(out);
    return out;
  }

  void reaching_of(const Piece& p, const KeySet& to, std::uint32_t a, std::uint32_t z, Span ra,
                   Span rz, KeySet& out) const {
    if (ra.lo > rz.hi || !meets(to, keys_in({ra.lo, rz.hi}))) return;
    if ((rz.lo <= ra.hi && meets(to, keys_in({rz.lo, ra.hi}))) || ++splits > kMostSplits) {
      out.push_back({a, z});
      return;
    }
    if (a == z) return;
    const std::uint32_t m = a + (z - a) / 2;
    reaching_of(p, to, a, m, ra, reach_in(p, m), out);
    reaching_of(p, to, m + 1, z, reach_in(p, m + 1), rz, out);
  }

  // Whether some E of `from` may reach `to` (true where only bounds are
  // had): the test of a run of choices, which needs no image.
  bool reaches(const KeySet& from, const KeySet& to) const {
    if (free) return !from.empty() && !to.empty();
    if (impossible || to.empty()) return false;
    splits = 0;
    for (const KeyRange& r : intersect(from, hull)) {
      const std::optional<std::vector<Piece>> pieces = pieces_over(r, kMostPieces);
      if (!pieces) {
        if (meets(to, image_bound(r))) return true;
        continue;
      }
      for (const Piece& p : *pieces) {
        const KeyRange& q = p.domain;
        if (reaches_from(p, to, q.lo, q.hi, reach_in(p, q.lo), reach_in(p, q.hi))) return true;
      }
    }
    return false;
  }

  bool reaches_from(const Piece& p, const KeySet& to, std::uint32_t a, std::uint32_t z, Span ra,
                    Span rz) const {
    if (ra.lo > rz.hi || !meets(to, keys_in({ra.lo, rz.hi}))) return false;
    if (meets(to, keys_in(ra)) || meets(to, keys_in(rz))) return true;
    if ((rz.lo <= ra.hi && meets(to, keys_in({rz.lo, ra.hi}))) || ++splits > kMostSplits)
      return true;
    if (z - a <= 1) return false;
    const std::uint32_t m = a + (z - a) / 2;
    const Span rm = reach_in(p, m);
    return reaches_from(p, to, a, m, ra, rm) || reaches_from(p, to, m, z, rm, rz);
  }

  // The E of `within` from which E' = e1 is reached: exact where reach is
  // monotone; otherwise those whose slope to e1 is one of the slopes (a run)
  // and whose intercept with it, nearly linear in E, is near the intercepts
  // are each tried (the choice made from them is proven later).
  KeySet reaching_one(const KeySet& within, std::uint32_t e1) const {
    if (free) return within;
    KeySet out;
    if (impossible) return out;
    const double back = static_cast<double>(key_float(e1));
    const double d = d_real();
    if (!monotone) {
      const std::uint32_t hint =
          key_near(back - d * static_cast<double>(key_float(slopes.lo / 2 + slopes.hi / 2)));
      const auto slope_to = [&](std::uint32_t e) { return s_key(e, e1); };
      Span run;
      if (d > 0) {
        run = {first_key([&](std::uint32_t e) { return slope_to(e) <= slopes.hi; }, kLowestKey,
                         kHighestKey, hint),
               first_key([&](std::uint32_t e) { return slope_to(e) < slopes.lo; }, kLowestKey,
                         kHighestKey, hint) -
                   1};
      } else {
        run = {first_key([&](std::uint32_t e) { return slope_to(e) >= slopes.lo; }, kLowestKey,
                         kHighestKey, hint),
               first_key([&](std::uint32_t e) { return slope_to(e) > slopes.hi; }, kLowestKey,
                         kHighestKey, hint) -
                   1};
      }
      KeyRange candidates = keys_in(run);
      if (b1 != 0.0f) {
        // c = E - b0 (e1 - E) / d, so E = (c d + b0 e1) / b1, give or take
        // the rounding of the slope and of c.
        const double b = static_cast<double>(b0);
        const auto value = [](std::uint32_t key) { return static_cast<double>(key_float(key)); };
        const double c_lo = value(intercepts.lo), c_hi = value(intercepts.hi);
        const double s_most = std::max(std::fabs(value(slopes.lo)), std::fabs(value(slopes.hi)));
        const double margin =
            8 * 0x1p-24 * (std::fabs(b) * s_most + std::max(std::fabs(c_lo), std::fabs(c_hi))) +
            1e-30;
        const double x = ((c_lo - margin) * d + b * back) / static_cast<double>(b1);
        const double y = ((c_hi + margin) * d + b * back) / static_cast<double>(b1);
        candidates = intersect(candidates, {key_near(std::min(x, y)), key_near(std::max(x, y))});
      }
      const auto meets_one = [&](std::uint32_t e) {
        const std::uint32_t s = slope_to(e);
        if (s < slopes.lo || s > slopes.hi) return false;
        const std::uint32_t c = c_key(e, s);
        return c >= intercepts.lo && c <= intercepts.hi;
      };
      // A run too long to walk (one holding zero has billions of singles)
      // is tried in the order typed values are most likely in.
      std::uint64_t walked = 0;
      for (const KeyRange& r : intersect(intersect(within, hull), candidates)) {
        if (walked >= kMostWalked) break;
        if (count({r}) > kMostWalked - walked) {
          SetChoices<E> order(KeySet{r});
          while (walked < kMostWalked) {
            const std::optional<TypedNumber> e = order.next();
            if (!e) break;
            ++walked;
            const std::uint32_t key = float_key(e->value);
            if (meets_one(key)) out.push_back({key, key});
          }
          continue;
        }
        walked += count({r});
        for (std::uint32_t e = r.lo;; ++e) {
          if (meets_one(e)) out.push_back({e, e});
          if (e == r.hi) break;
        }
      }
      normalize(out);
      return out;
    }
    const Piece whole{hull, false, 0};
    const std::uint32_t hint = key_near(back - d * static_cast<double>(key_float(slopes.lo)));
    for (const KeyRange& r : intersect(within, hull)) {
      // H(E) >= e1 from some E on, L(E) > e1 from a later one on.
      const std::uint64_t lo =
          first_key([&](std::uint32_t e) { return reach_in(whole, e).hi >= e1; }, r.lo, r.hi, hint);
      const std::uint64_t hi =
          first_key([&](std::uint32_t e) { return reach_in(whole, e).lo > e1; }, r.lo, r.hi, hint);
      const KeyRange found = keys_in({lo, hi - 1});
      if (!found.empty()) out.push_back(found);
    }
    normalize(out);
    return out;
  }
};

}  // namespace kestrin
