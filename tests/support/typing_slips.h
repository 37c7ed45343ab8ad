// SPDX-License-Identifier: MIT
// Single typing slips made on a tube as typed: what a hand does to one value
// (a decimal point moved, digits swapped, dropped, doubled or replaced by a
// neighbour on the number row, a sign) or to a line (a value typed in its
// neighbour's place, the line shifted by one, grid currents in mA, two lines
// swapped), each with the value or line it hit, for a check to be held to.
#pragma once

#include <cctype>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "support/typed_tube.h"

namespace kestrin::testing {

enum class SlipQuantity {
  plate_current,
  grid_voltage,
  grid_current,
  plate_voltage,
  mu,
  maximum_plate_voltage,
  capacitance,
  dissipation
};

struct TypingSlip {
  std::string kind;
  SlipQuantity quantity;
  int plate = -1;     // 0 low, 1 high, -1 either or none
  int point = -1;     // 0-7; -1: the whole line, or not a point's value
  bool line = false;  // a whole line (or two) hit
  Typed typed;
};

namespace typing {

inline bool is_digit(char c) {
  return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

// The slips of one kind a text can take: empty when the kind cannot apply.
inline std::vector<std::string> text_slips(const std::string& kind, const std::string& v) {
  std::vector<std::string> out;
  auto digits = [&] {
    std::vector<std::size_t> at;
    for (std::size_t i = 0; i < v.size(); ++i)
      if (is_digit(v[i])) at.push_back(i);
    return at;
  }();
  if (kind == "decimal point moved") {
    std::size_t dot = v.find('.');
    std::string plain = dot == std::string::npos ? v : v.substr(0, dot) + v.substr(dot + 1);
    std::size_t at = dot == std::string::npos ? v.size() : dot;
    for (std::size_t to : {at - 1, at + 1}) {
      if (to == 0 || to > plain.size() || (to == 1 && plain[0] == '-')) continue;
      std::string s = plain.substr(0, to) + "." + plain.substr(to);
      if (to == plain.size()) s = plain + "0";  // past the last digit: times ten
      out.push_back(s);
    }
  } else if (kind == "two digits swapped") {
    for (std::size_t i = 0; i + 1 < v.size(); ++i)
      if (is_digit(v[i]) && is_digit(v[i + 1]) && v[i] != v[i + 1]) {
        std::string s = v;
        std::swap(s[i], s[i + 1]);
        out.push_back(s);
      }
  } else if (kind == "a digit dropped") {
    for (std::size_t k = 0; k + 1 < digits.size(); ++k)
      out.push_back(v.substr(0, digits[k]) + v.substr(digits[k] + 1));
  } else if (kind == "a trailing digit dropped") {
    if (digits.size() >= 2) out.push_back(v.substr(0, digits.back()) + v.substr(digits.back() + 1));
  } else if (kind == "a digit doubled") {
    for (std::size_t i : digits) out.push_back(v.substr(0, i + 1) + v[i] + v.substr(i + 1));
  } else if (kind == "an extra zero") {
    for (std::size_t i : digits) out.push_back(v.substr(0, i + 1) + "0" + v.substr(i + 1));
  } else if (kind == "a neighbouring key") {
    for (std::size_t i : digits)
      for (int d : {-1, 1}) {
        // The number row: 1 2 3 4 5 6 7 8 9 0.
        int row = v[i] == '0' ? 9 : v[i] - '1';
        int to = row + d;
        if (to < 0 || to > 9) continue;
        std::string s = v;
        s[i] = to == 9 ? '0' : static_cast<char>('1' + to);
        out.push_back(s);
      }
  } else if (kind == "1 and 7, 0 and 9") {
    for (std::size_t i : digits) {
      const char* pair = v[i] == '1'   ? "7"
                         : v[i] == '7' ? "1"
                         : v[i] == '0' ? "9"
                         : v[i] == '9' ? "0"
                                       : "";
      if (*pair == 0) continue;
      std::string s = v;
      s[i] = *pair;
      out.push_back(s);
    }
  } else if (kind == "a sign") {
    out.push_back(v[0] == '-' ? v.substr(1) : "-" + v);
  }
  return out;
}

inline const std::vector<std::string>& value_kinds() {
  static const std::vector<std::string> kinds = {
      "decimal point moved",      "two digits swapped", "a digit dropped",
      "a trailing digit dropped", "a digit doubled",    "an extra zero",
      "a neighbouring key",       "1 and 7, 0 and 9",   "a sign"};
  return kinds;
}

}  // namespace typing

// Every single-value slip of `kind` on the tube, each value it can hit.
inline std::vector<TypingSlip> value_slips(const Typed& clean, const std::string& kind) {
  std::vector<TypingSlip> out;
  auto each = [&](std::string Typed::*field, SlipQuantity q, int plate) {
    Typed t = clean;
    for (const std::string& s : typing::text_slips(kind, clean.*field)) {
      t.*field = s;
      out.push_back({kind, q, plate, -1, false, t});
    }
  };
  if (kind != "a sign") {
    each(&Typed::low, SlipQuantity::plate_voltage, 0);
    each(&Typed::high, SlipQuantity::plate_voltage, 1);
    each(&Typed::mu, SlipQuantity::mu, -1);
    each(&Typed::most, SlipQuantity::maximum_plate_voltage, -1);
    each(&Typed::cathode_grid, SlipQuantity::capacitance, -1);
    each(&Typed::plate_grid, SlipQuantity::capacitance, -1);
    each(&Typed::plate_dissipation, SlipQuantity::dissipation, -1);
    each(&Typed::grid_dissipation, SlipQuantity::dissipation, -1);
  }
  for (int j = 0; j < kPoints; ++j) {
    auto point = [&](std::string& (*at)(Typed&, int, int), SlipQuantity q, int c) {
      Typed t = clean;
      for (const std::string& s : typing::text_slips(kind, at(t, c, j))) {
        Typed u = clean;
        at(u, c, j) = s;
        out.push_back({kind, q, c, j, false, u});
      }
    };
    if (kind != "a sign")
      point([](Typed& t, int, int k) -> std::string& { return t.plate_current[k]; },
            SlipQuantity::plate_current, -1);
    for (int c = 0; c < 2; ++c) {
      point([](Typed& t, int p, int k) -> std::string& { return t.grid_voltage[p][k]; },
            SlipQuantity::grid_voltage, c);
      if (kind != "a sign" && clean.grid_current[c][j] != "0")
        point([](Typed& t, int p, int k) -> std::string& { return t.grid_current[p][k]; },
              SlipQuantity::grid_current, c);
    }
  }
  return out;
}

// The slips that hit a line or two: a value typed in its neighbour's place,
// a line shifted by one (the first value dropped, the last repeated), grid
// currents in mA, two lines swapped, the plate voltages swapped, mu off by ten.
inline std::vector<TypingSlip> line_slips(const Typed& clean) {
  std::vector<TypingSlip> out;
  auto lines = [&](std::string(Typed::*row)[2][kPoints], SlipQuantity q) {
    for (int c = 0; c < 2; ++c) {
      for (int j = 0; j < kPoints; ++j)
        for (int k : {j - 1, j + 1})
          if (k >= 0 && k < kPoints && (clean.*row)[c][j] != (clean.*row)[c][k]) {
            Typed t = clean;
            (t.*row)[c][j] = (clean.*row)[c][k];
            out.push_back({"a neighbour's value", q, c, j, false, t});
          }
      Typed t = clean;
      for (int j = 0; j + 1 < kPoints; ++j) (t.*row)[c][j] = (clean.*row)[c][j + 1];
      out.push_back({"a line shifted by one", q, c, -1, true, t});
    }
    Typed s = clean;
    std::swap((s.*row)[0], (s.*row)[1]);
    out.push_back({"two lines swapped", q, -1, -1, true, s});
  };
  lines(&Typed::grid_voltage, SlipQuantity::grid_voltage);
  lines(&Typed::grid_current, SlipQuantity::grid_current);
  for (int j = 0; j < kPoints; ++j)
    for (int k : {j - 1, j + 1})
      if (k >= 0 && k < kPoints) {
        Typed t = clean;
        t.plate_current[j] = clean.plate_current[k];
        out.push_back({"a neighbour's value", SlipQuantity::plate_current, -1, j, false, t});
      }
  Typed ib = clean;
  for (int j = 0; j + 1 < kPoints; ++j) ib.plate_current[j] = clean.plate_current[j + 1];
  out.push_back({"a line shifted by one", SlipQuantity::plate_current, -1, -1, true, ib});
  for (int c = 0; c < 2; ++c) {
    Typed m = clean;
    bool any = false;
    for (std::string& ig : m.grid_current[c])
      if (typed_value(ig) != 0) {
        char text[32];
        std::snprintf(text, sizeof text, "%.6g", static_cast<double>(typed_value(ig)) * 1000);
        ig = text, any = true;
      }
    if (any) out.push_back({"grid currents in mA", SlipQuantity::grid_current, c, -1, true, m});
  }
  Typed e = clean;
  std::swap(e.low, e.high);
  out.push_back({"the plate voltages swapped", SlipQuantity::plate_voltage, -1, -1, true, e});
  for (double f : {10.0, 0.1}) {
    Typed u = clean;
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", static_cast<double>(typed_value(clean.mu)) * f);
    u.mu = text;
    out.push_back({"mu off by ten", SlipQuantity::mu, -1, -1, false, u});
  }
  return out;
}

}  // namespace kestrin::testing
