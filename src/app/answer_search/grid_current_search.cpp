// SPDX-License-Identifier: MIT
// The grid currents at one plate voltage, point by point along the adjusted
// currents: adjusted[j] = Ig[j] - Eg[j] * Ib[j] / Eb is floored in its row
// and, as the change to the next point, in the row before; each step takes
// the run of singles that meets both and tries its shortest texts, inside a
// backward bound over the reals of what the later rows still allow.
#include "app/answer_search/grid_current_search.h"

#include <algorithm>
#include <cmath>

#include "app/answer_search/curve_steps.h"
#include "app/answer_search/float_order.h"
#include "app/answer_search/real_interval.h"
#include "app/answer_search/typed_number.h"
#include "console/numbers/extended.h"

namespace kestrin {
namespace {

constexpr int kNodeBudget = 3000;
constexpr std::size_t kShortCandidates = 3;

double real(float f) {
  return static_cast<double>(f);
}

// One plate voltage: adjusted[j] = Ig[j] - Eg[j] * Ib[j] / Eb, floored in
// field `value` of row j and, as a change to the next point, in `change`.
template <class E>
struct GridCurrentSearch {
  using A = CurveSteps<E>;
  const Table& table;
  RowField value_field, change_field;
  bool dropped[kSegments];
  E product[kPoints];
  Interval guide[kPoints];
  float ig[kPoints], adjusted[kPoints];
  std::string ig_text[kPoints];
  int budget = kNodeBudget;

  GridCurrentSearch(const Table& t, RowField value, RowField change, const bool (&drop)[kSegments])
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
      // The product first, then the division by the plate voltage, as the
      // curve computation has it (app/tube/curve.cpp); the difference in classify.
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

}  // namespace

template <class E>
std::optional<GridCurrents> find_grid_currents(const Table& table, RowField value, RowField change,
                                               const bool (&dropped)[kSegments],
                                               const float (&eg)[kPoints],
                                               const float (&ib)[kPoints],
                                               const std::vector<float>& plate_voltages) {
  GridCurrentSearch<E> search(table, value, change, dropped);
  GridCurrents out{};
  if (!search.run(eg, ib, plate_voltages, out.plate_voltage)) return std::nullopt;
  for (int j = 0; j < kPoints; ++j) {
    out.ig[j] = search.ig[j];
    out.ig_text[static_cast<std::size_t>(j)] = search.ig_text[j];
  }
  return out;
}

#define KESTRIN_GRID_CURRENTS(E)                                                           \
  template std::optional<GridCurrents> find_grid_currents<E>(                              \
      const Table&, RowField, RowField, const bool(&)[kSegments], const float(&)[kPoints], \
      const float(&)[kPoints], const std::vector<float>&);
KESTRIN_GRID_CURRENTS(SoftExtended)
#if KESTRIN_EXTENDED_IS_X87
KESTRIN_GRID_CURRENTS(X87Extended)
#endif

}  // namespace kestrin
