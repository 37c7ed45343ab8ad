// SPDX-License-Identifier: MIT
// Candidates are decimals n * 10^q with n of k digits, k = 1 to 9, taken
// around the centre of the range; every one is checked by line input's own
// conversion, so rounding here can only cost a candidate, never admit one.
#include "app/answer_search/typed_number.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "console/errors/run_error.h"
#include "console/numbers/extended.h"
#include "console/numbers/number_input.h"

namespace kestrin {
namespace {

// A cap for each digit count and decade. It is tested only between offsets, so a pass that takes
// both neighbours can end at 7.
constexpr int kTriesAround = 6;

// n * 10^q in the fixed form, or in the exponent form when that is shorter
// than a fixed form of more than 10 characters.
std::string decimal_text(bool negative, std::uint64_t n, int q) {
  const std::string digits = std::to_string(n);
  const int k = static_cast<int>(digits.size());
  // Built by appending: GCC 12 misreads "literal" + string as an overlap.
  std::string fixed;
  // With n = 125: q = 1 gives 1250, q = -2 puts the point inside for 1.25, and q = -5 gives
  // .00125, with -q - k = 2 zeros after the point and none before it.
  if (q >= 0) {
    fixed.append(digits).append(static_cast<std::size_t>(q), '0');
  } else if (-q < k) {
    const int before_point = k + q;
    fixed.append(digits, 0, static_cast<std::size_t>(before_point))
        .append(1, '.')
        .append(digits, static_cast<std::size_t>(before_point));
  } else {
    fixed.append(1, '.').append(static_cast<std::size_t>(-q - k), '0').append(digits);
  }
  std::string exponent(1, digits[0]);
  if (k > 1) exponent.append(1, '.').append(digits, 1);
  // The point now follows the first digit, so the power grows by k - 1: 125 * 10^-5 becomes
  // 1.25E-3.
  exponent.append(1, 'E').append(std::to_string(q + k - 1));
  std::string text(negative ? "-" : "");
  // The fixed form as people type it, unless its zeros make it long.
  text.append(fixed.size() > 10 && exponent.size() < fixed.size() ? exponent : fixed);
  return text;
}

double power_of_ten_d(int q) {
  double p = 1.0;
  for (int i = 0; i < q; ++i) p *= 10.0;
  for (int i = 0; i > q; --i) p /= 10.0;
  return p;
}

// A decimal up to half a gap outside a single still rounds to it, so a range of singles takes in
// that much more of the reals. The two sides need their own functions because the gap changes at
// powers of two: below 1 the half gap is 2^-25, above it 2^-24.
double half_gap_below(float f) {
  return (static_cast<double>(f) - static_cast<double>(std::nextafter(f, -INFINITY))) / 2;
}
double half_gap_above(float f) {
  return (static_cast<double>(std::nextafter(f, INFINITY)) - static_cast<double>(f)) / 2;
}

}  // namespace

// Nothing when the conversion raises a RunError or when the item ends at something other than the
// end of the line, so callers can offer doubtful texts freely.
template <class E>
std::optional<float> typed_value(std::string_view text) {
  try {
    NumberItem item = take_number_item_in<E>(text, 0, FieldType::single, CallSite::current());
    if (item.separator != kEndOfLine) return std::nullopt;
    return item.value;
  } catch (const RunError&) {
    return std::nullopt;
  }
}

// Works through digit counts from 1 up, so the first text kept for a single has the fewest digits.
// The count is checked only between digit counts: a pass runs to its end and may find too many,
// which the sort and the final cut settle.
template <class E>
std::vector<TypedNumber> shortest_texts(KeyRange range, float center, std::size_t count,
                                        int most_digits) {
  std::vector<TypedNumber> found;
  if (range.empty() || count == 0) return found;
  const auto holds = [&](float v) {
    const std::uint32_t key = float_key(v);
    return key >= range.lo && key <= range.hi;
  };
  const auto add = [&](std::string text) {
    std::optional<float> v = typed_value<E>(text);
    if (!v || !holds(*v)) return;
    // Different decimals can convert to the same single; the first one found stays.
    for (const TypedNumber& t : found)
      if (float_key(t.value) == float_key(*v)) return;
    found.push_back({std::move(text), *v});
  };
  if (holds(0.0f)) {
    add("0");
    if (found.size() >= count) return found;
  }
  const float lo_f = key_float(range.lo), hi_f = key_float(range.hi);
  // Each sign apart, as magnitudes [low, high].
  for (int side = 0; side < 2; ++side) {
    const bool negative = side == 1;
    double low, high;
    if (!negative) {
      if (hi_f <= 0.0f) continue;
      // A range that reaches zero or crosses it starts here at the least positive single, since
      // zero has no decade and was offered above.
      const float from = lo_f > 0.0f ? lo_f : std::nextafter(0.0f, 1.0f);
      low = static_cast<double>(from) - half_gap_below(from);
      high = static_cast<double>(hi_f) + half_gap_above(hi_f);
    } else {
      if (lo_f >= 0.0f) continue;
      const float from = hi_f < 0.0f ? -hi_f : std::nextafter(0.0f, 1.0f);
      low = static_cast<double>(from) - half_gap_below(from);
      high = static_cast<double>(-lo_f) + half_gap_above(-lo_f);
    }
    // log10 below needs a positive argument.
    if (low <= 0) low = static_cast<double>(std::nextafter(0.0f, 1.0f)) / 2;
    const double middle = std::fabs(static_cast<double>(center));
    const int first_decade = static_cast<int>(std::floor(std::log10(low)));
    const int last_decade = static_cast<int>(std::floor(std::log10(high)));
    for (int k = 1; k <= most_digits && found.size() < count; ++k) {
      const auto smallest = static_cast<std::uint64_t>(power_of_ten_d(k - 1));
      const auto largest = static_cast<std::uint64_t>(power_of_ten_d(k)) - 1;
      // The decade is the power of ten of the leading digit: k = 3 in decade 0 means q = -2, from
      // 1.00 to 9.99. One more decade at each end covers rounding in log10.
      for (int decade = first_decade - 1; decade <= last_decade + 1; ++decade) {
        const int q = decade - k + 1;
        const double step = power_of_ten_d(q);
        // The n whose decimals fall within [low, high]. For 0.95 to 1.07 with k = 2, decade -1
        // gives 95 to 99 once capped, and decade 0 gives only 10, which is left to k = 1.
        const double from_n = std::ceil(low / step), to_n = std::floor(high / step);
        // Compared as doubles, because the quotients can be too large for 64 bits and converting
        // such a value is undefined.
        if (to_n < static_cast<double>(smallest) || from_n > static_cast<double>(largest)) continue;
        const std::uint64_t n_lo =
            std::max(smallest, static_cast<std::uint64_t>(std::max(from_n, 1.0)));
        const std::uint64_t n_hi =
            static_cast<std::uint64_t>(std::min(to_n, static_cast<double>(largest)));
        if (n_lo > n_hi) continue;
        const double near = std::round(middle / step);
        // The centre may lie outside this decade or have the other sign, so the start is clamped;
        // the unsigned differences below rely on n0 being within [n_lo, n_hi].
        std::uint64_t n0 = near < static_cast<double>(n_lo)   ? n_lo
                           : near > static_cast<double>(n_hi) ? n_hi
                                                              : static_cast<std::uint64_t>(near);
        int tried = 0;
        for (std::uint64_t offset = 0; tried < kTriesAround && offset <= n_hi - n_lo; ++offset) {
          for (int direction = 0; direction < 2; ++direction) {
            if (offset == 0 && direction == 1) continue;
            std::uint64_t n;
            if (direction == 0) {
              if (n0 + offset > n_hi) continue;
              n = n0 + offset;
            } else {
              // Written as a sum because n0 - offset could wrap below zero.
              if (n0 < n_lo + offset) continue;
              n = n0 - offset;
            }
            // A multiple of ten is a decimal of fewer digits, such as 150 * 10^-2 and 15 * 10^-1.
            // Skipping it does not use up a try.
            if (k > 1 && n % 10 == 0) continue;
            ++tried;
            add(decimal_text(negative, n, q));
          }
        }
      }
    }
  }
  // Length decides first, then nearness to the centre; full ties stay in the order found.
  std::stable_sort(found.begin(), found.end(), [&](const TypedNumber& a, const TypedNumber& b) {
    if (a.text.size() != b.text.size()) return a.text.size() < b.text.size();
    return std::fabs(static_cast<double>(a.value) - static_cast<double>(center)) <
           std::fabs(static_cast<double>(b.value) - static_cast<double>(center));
  });
  if (found.size() > count) found.resize(count);
  return found;
}

template <class E>
std::string shortest_text(float value) {
  // Also true of negative zero, and keeps log10 away from zero.
  if (value == 0.0f) return "0";
  // The k-digit decimal nearest the value is the only one of k digits that
  // can give it.
  const bool negative = value < 0;
  const double magnitude = std::fabs(static_cast<double>(value));
  const int decade = static_cast<int>(std::floor(std::log10(magnitude)));
  for (int k = 1; k <= 9; ++k) {
    // Rounding can carry into the next decade. For 9.96 and k = 2, decade 0 gives n = 100, which
    // is one digit too many, while decade 1 gives 10. That text reads back as 10, not 9.96, so the
    // search goes on to k = 3 and 996.
    for (int d = decade; d <= decade + 1; ++d) {
      const int q = d - k + 1;
      const double n = std::round(magnitude / power_of_ten_d(q));
      if (n < 1 || n >= power_of_ten_d(k)) continue;
      std::uint64_t digits = static_cast<std::uint64_t>(n);
      int exponent = q;
      // The zeros move into the exponent, so 10 * 10^0 is written from 1 * 10^1. It ends because n
      // is at least 1.
      while (digits % 10 == 0) {
        digits /= 10;
        ++exponent;
      }
      std::string text = decimal_text(negative, digits, exponent);
      std::optional<float> typed = typed_value<E>(text);
      if (typed && float_key(*typed) == float_key(value)) return text;
    }
  }
  // Reached when no nearest decimal of up to 9 digits reads back as this very single; the wider
  // search also tries the neighbours of the nearest one, with up to 17 digits.
  const std::uint32_t key = float_key(value);
  std::vector<TypedNumber> texts = shortest_texts<E>({key, key}, value, 1, 17);
  return texts.empty() ? std::string("0") : texts.front().text;
}

// The templates are defined in this source file, so other files can link only to the arithmetics
// named here; a new one needs its own three lines.
template std::optional<float> typed_value<SoftExtended>(std::string_view);
template std::vector<TypedNumber> shortest_texts<SoftExtended>(KeyRange, float, std::size_t, int);
template std::string shortest_text<SoftExtended>(float);
#if KESTRIN_EXTENDED_IS_X87
template std::optional<float> typed_value<X87Extended>(std::string_view);
template std::vector<TypedNumber> shortest_texts<X87Extended>(KeyRange, float, std::size_t, int);
template std::string shortest_text<X87Extended>(float);
#endif

}  // namespace kestrin
