// SPDX-License-Identifier: MIT
// Each point is judged by what all the others say of it: the law is fitted
// without the point, and the point is a slip only when it lies outside both
// the rounding of a chart reading and the spread of the others about the
// law. The worst such point is set aside and the rest judged again, so one
// slip cannot make its neighbours look wrong.
#include "app/tube_check/physics_checks.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "app/tube_check/physics_limits.h"
#include "app/tube_check/triode_law_fit.h"
#include "app/tube_check/tube_checks.h"
#include "app/tube_check/tube_points.h"
#include "console/numbers/number_text.h"

namespace kestrin {
namespace {

namespace L = physics_limits;

constexpr int kGridVoltageField[2] = {3, 4};  // the slopes: the values come from them
constexpr int kGridCurrentField[2] = {7, 9};  // the adjusted grid currents

std::string single_text(double value) {
  return std::string(record_number_text(number_text(value, NumberKind::single_precision)));
}
// A value the law or a rule computed.
std::string volts(double v) {
  return value_text(rounded_to(v, 2)) + " V";
}
std::string amperes(double v) {
  return value_text(rounded_to(v, 4)) + " A";
}

template <class T>
void copy_of(const T (&from)[2][kPoints], T (&to)[2][kPoints]) {
  for (int c = 0; c < 2; ++c) std::copy(std::begin(from[c]), std::end(from[c]), std::begin(to[c]));
}

int line_of_point(int j) {
  return kFirstSegmentLine + std::min(j, kSegments - 1);
}

struct Checker {
  const TubeFile& tube;
  TubePoints p;
  std::vector<FileWarning> out;
  std::string at[2];  // "at 2000 V"
  bool eg_named[2][kPoints] = {};
  bool ig_named[2][kPoints] = {};
  TriodeLawFit law{false, 0, 0, 0, 0, 0};  // without the slips
  bool law_use[2][kPoints] = {};
  double law_tolerance[2][kPoints] = {};
  bool grid_voltages_swapped = false;

  // A point's own value, as it was typed.
  std::string grid_voltage_text(int c, int j) const {
    return value_text(typed_value(p.grid_voltage[c][j], grid_voltage_slack(p, c, j))) + " V";
  }
  std::string grid_current_text(int c, int j) const {
    return value_text(typed_value(p.grid_current[c][j], grid_current_slack(j) + 1e-7)) + " A";
  }

  explicit Checker(const TubeFile& t) : tube(t), p(points_of(t)) {
    at[0] = "at " + single_text(p.plate_voltage[0]) + " V";
    at[1] = "at " + single_text(p.plate_voltage[1]) + " V";
  }

  void warn(int point, PointValue value, int plate, FilePlace place, std::string text) {
    FileWarning w;
    w.place = place;
    w.text = std::move(text);
    w.point = point;
    w.value = value;
    w.plate = plate;
    out.push_back(std::move(w));
  }
  void warn_grid_voltage(int c, int j, std::string text) {
    eg_named[c][j] = true;
    warn(j + 1, PointValue::grid_voltage, c, {line_of_point(j), kGridVoltageField[c]},
         std::move(text));
  }
  void warn_grid_current(int c, int j, std::string text) {
    ig_named[c][j] = true;
    warn(j + 1, PointValue::grid_current, c, {line_of_point(j), kGridCurrentField[c]},
         std::move(text));
  }

  bool usable() const {
    for (int c = 0; c < 2; ++c)
      if (!(p.plate_voltage[c] > 0) || !std::isfinite(p.plate_voltage[c])) return false;
    for (int j = 0; j < kPoints; ++j) {
      if (!(p.plate_current[j] > 0) || !std::isfinite(p.plate_current[j])) return false;
      for (int c = 0; c < 2; ++c)
        if (!std::isfinite(p.grid_voltage[c][j]) || !std::isfinite(p.grid_current[c][j]))
          return false;
    }
    return true;
  }

  double grid_voltage_noise(double eg) const { return L::kGridVoltageNoise + 1e-6 * std::fabs(eg); }

  // The plain limits the line checks leave out.
  void check_limits() {
    double high = static_cast<double>(tube.plate_voltage_high);
    double most = static_cast<double>(tube.max_plate_voltage);
    if (high > 0 && most > L::kMaximumPlateVoltageFactor * high)
      warn(0, PointValue::none, -1, {line_of(&TubeFile::max_plate_voltage), 1},
           "the maximum plate voltage " + single_text(most) + " V is more than " +
               single_text(L::kMaximumPlateVoltageFactor) + " times the high plate voltage " +
               single_text(high) + " V: curves are taken within the rating; a decimal point?");
  }

  void check_grid_voltage_order() {
    int above = 0;
    for (int j = 0; j < kPoints; ++j)
      if (p.grid_voltage[1][j] > p.grid_voltage[0][j] + grid_voltage_noise(p.grid_voltage[0][j]))
        ++above;
    if (above >= L::kSwappedPoints) {
      grid_voltages_swapped = true;
      warn(kEveryPoint, PointValue::grid_voltage, -1, {kFirstSegmentLine, kGridVoltageField[1]},
           "the grid voltages " + at[1] + " lie above those " + at[0] + " at " +
               std::to_string(above) +
               " of the 8 points; at the higher plate voltage the same plate current takes a "
               "lower grid voltage: the two lines swapped?");
    }
  }

  void check_grid_voltage_points() {
    for (int j = 0; j < kPoints; ++j) {
      double low = p.grid_voltage[0][j], high = p.grid_voltage[1][j];
      if (!grid_voltages_swapped && !eg_named[0][j] && !eg_named[1][j] &&
          high > low + grid_voltage_noise(low))
        warn_grid_voltage(1, j,
                          "Eg " + at[1] + " is " + grid_voltage_text(1, j) + ", not below the " +
                              grid_voltage_text(0, j) + " " + at[0] +
                              ": at the higher plate voltage the same plate current takes a "
                              "lower grid voltage");
    }
    for (int c = 0; c < 2; ++c)
      for (int j = 1; j < kPoints; ++j) {
        double before = p.grid_voltage[c][j - 1], now = p.grid_voltage[c][j];
        if (eg_named[c][j] || eg_named[c][j - 1]) continue;
        if (now < before - grid_voltage_noise(before))
          warn_grid_voltage(c, j,
                            "Eg " + at[c] + " is " + grid_voltage_text(c, j) + ", below the " +
                                grid_voltage_text(c, j - 1) + " of point " + std::to_string(j) +
                                ", while the plate current rises");
      }
  }

  void tolerances(double (&tolerance)[2][kPoints], const TriodeLawFit* fit) const {
    for (int c = 0; c < 2; ++c)
      for (int j = 0; j < kPoints; ++j) {
        double eg = p.grid_voltage[c][j];
        double t = std::fabs(eg) < L::kLargeGridVoltage ? L::kGridVoltageTolerance
                                                        : L::kGridVoltageToleranceLarge;
        if (fit != nullptr) {
          double effective = eg + fit->inverse_mu * p.plate_voltage[c];
          t += L::kPlateCurrentShare * fit->power * std::fabs(effective);
        }
        tolerance[c][j] = t;
      }
  }

  // The law fitted, slips set aside one by one; each slip named.
  void check_law() {
    bool use[2][kPoints];
    for (auto& row : use) std::fill(std::begin(row), std::end(row), true);
    double tolerance[2][kPoints];
    tolerances(tolerance, nullptr);
    TriodeLawFit first = fit_triode_law(p, use, tolerance);
    if (!first.valid) return;
    tolerances(tolerance, &first);
    copy_of(tolerance, law_tolerance);
    // Until slips are found, the law of all the points.
    auto keep = [&](const TriodeLawFit& fit) {
      law = fit;
      copy_of(use, law_use);
    };
    keep(fit_triode_law(p, use, tolerance));

    struct Slip {
      int c, j;
      double predicted;
    };
    // Each grid voltage is judged by the law of the other points: the whole
    // point (both its grid voltages) left out and the power searched afresh,
    // since a plate current typed ten times off pulls the power of any fit
    // that holds it far from the rest.
    std::vector<Slip> slips;
    for (;;) {
      TriodeLawFit fit = fit_triode_law(p, use, tolerance);
      if (!fit.valid) return;
      TriodeLawFit without_point[kPoints] = {};
      for (int j = 0; j < kPoints; ++j) {
        bool without[2][kPoints];
        copy_of(use, without);
        without[0][j] = without[1][j] = false;
        without_point[j] = fit_triode_law(p, without, tolerance);
      }
      double worst = 1;
      Slip slip{-1, -1, 0};
      for (int c = 0; c < 2; ++c)
        for (int j = 0; j < kPoints; ++j) {
          if (!use[c][j]) continue;
          const TriodeLawFit& others = without_point[j];
          if (!others.valid) continue;
          double predicted = law_grid_voltage(others, p.plate_current[j], p.plate_voltage[c]);
          double allowed = std::max(tolerance[c][j], L::kSpread * others.rms_error);
          double score = std::fabs(p.grid_voltage[c][j] - predicted) / allowed;
          if (score > worst) worst = score, slip = {c, j, predicted};
        }
      if (slip.c < 0) {
        keep(fit);
        break;
      }
      if (static_cast<int>(slips.size()) == L::kMostSlips) return;  // the law does not hold
      slips.push_back(slip);
      use[slip.c][slip.j] = false;
    }
    std::sort(slips.begin(), slips.end(),
              [](const Slip& a, const Slip& b) { return a.j != b.j ? a.j < b.j : a.c < b.c; });
    for (std::size_t k = 0; k < slips.size(); ++k) {
      const Slip& s = slips[k];
      double eg = p.grid_voltage[s.c][s.j];
      const Slip* other = k + 1 < slips.size() && slips[k + 1].j == s.j ? &slips[k + 1] : nullptr;
      if (other != nullptr &&
          (eg > s.predicted) == (p.grid_voltage[other->c][s.j] > other->predicted)) {
        // Both grid voltages of the point off the same way: its plate current.
        int j = s.j;
        eg_named[0][j] = eg_named[1][j] = true;
        warn(j + 1, PointValue::plate_current, -1, {line_of_point(j), j == kPoints - 1 ? 2 : 1},
             "both grid voltages, " + grid_voltage_text(0, j) + " " + at[0] + " and " +
                 grid_voltage_text(1, j) + " " + at[1] +
                 ", lie far from the curves through the other points (" +
                 volts(rounded_to(s.c == 0 ? s.predicted : other->predicted, 1)) + " and " +
                 volts(rounded_to(s.c == 0 ? other->predicted : s.predicted, 1)) +
                 "): is the plate current " + single_text(p.plate_current[j]) + " A mistyped?");
        ++k;
        continue;
      }
      warn_grid_voltage(s.c, s.j,
                        "Eg " + at[s.c] + " is " + grid_voltage_text(s.c, s.j) + ", far " +
                            (eg > s.predicted ? "above" : "below") +
                            " the curve through the other points (" +
                            volts(rounded_to(s.predicted, 1)) + ")");
    }
  }

  // mu against the points: the law fitted with the typed mu held fixed must
  // fit nearly as well as with mu free. A plate voltage typed wrong moves
  // every Eb / mu as well, so it shows here too.
  void check_mu() {
    if (grid_voltages_swapped || !law.valid) return;
    double typed = static_cast<double>(tube.amplification_factor);
    bool implied = law.inverse_mu > 0;
    double mu = implied ? 1 / law.inverse_mu : 0;
    bool far = !(typed > 0) || !implied || typed > L::kMuFactor * mu || typed * L::kMuFactor < mu;
    TriodeLawFit held{false, 0, 0, 0, 0, 0};
    if (!far) {
      held = fit_triode_law(p, law_use, law_tolerance, 1 / typed);
      far = held.valid && held.normalized_error > L::kHeldMuError &&
            held.normalized_error > L::kHeldMuWorse * law.normalized_error;
    }
    if (!far) return;
    double lowest = HUGE_VAL, highest = -HUGE_VAL;
    for (int j = 0; j < kPoints; ++j) {
      double gap = p.grid_voltage[0][j] - p.grid_voltage[1][j];
      if (gap > grid_voltage_noise(p.grid_voltage[0][j])) {
        double point_mu = (p.plate_voltage[1] - p.plate_voltage[0]) / gap;
        lowest = std::min(lowest, point_mu), highest = std::max(highest, point_mu);
      }
    }
    std::string range = lowest <= highest
                            ? ", " + value_text(rounded_to(lowest, 0)) + " to " +
                                  value_text(rounded_to(highest, 0)) + " point by point"
                            : "";
    std::string text =
        "the amplification factor " + single_text(typed) +
        " does not fit the grid voltages: they imply " +
        (implied ? value_text(rounded_to(mu, mu < 10 ? 1 : 0)) : std::string("none")) +
        " (the change of plate voltage over the change of grid voltage at equal "
        "plate current" +
        range + ")";
    if (held.valid)
      text += "; with " + single_text(typed) + " the law misses the points by " +
              value_text(rounded_to(held.rms_error, 2)) + " V on average, with " +
              value_text(rounded_to(mu, mu < 10 ? 1 : 0)) + " by " +
              value_text(rounded_to(law.rms_error, 2)) + " V";
    warn(0, PointValue::none, -1, {line_of(&TubeFile::amplification_factor), 1},
         text + ": mu or a plate voltage mistyped?");
  }

  void check_grid_currents() {
    bool line_done[2] = {false, false};
    for (int c = 0; c < 2; ++c) {
      int above = 0, first = -1;
      for (int j = 0; j < kPoints; ++j)
        if (p.grid_current[c][j] > p.plate_current[j]) {
          ++above;
          if (first < 0) first = j;
        }
      if (above >= L::kMilliampPoints) {
        line_done[c] = true;
        for (bool& n : ig_named[c]) n = true;
        warn(
            kEveryPoint, PointValue::grid_current, c, {kFirstSegmentLine, kGridCurrentField[c]},
            "the grid currents " + at[c] + " lie above the plate currents at " +
                std::to_string(above) + " of the 8 points (" + grid_current_text(c, first) +
                " at point " + std::to_string(first + 1) + " against " +
                single_text(p.plate_current[first]) +
                " A): typed in mA instead of A? A thousandth of them would be " +
                value_text(typed_value(p.grid_current[c][first], grid_current_slack(first) + 1e-7) /
                           1000) +
                " A");
      }
    }
    // The two lines swapped: one warning for them, nothing about their points.
    bool over[kPoints] = {};
    if (!line_done[0] && !line_done[1]) {
      int above = 0;
      for (int j = 0; j < kPoints; ++j) {
        double low = p.grid_current[0][j], high = p.grid_current[1][j];
        if (high > low * (1 + L::kGridCurrentOrderShare) + grid_current_slack(j))
          over[j] = true, ++above;
      }
      if (above >= L::kSwappedPoints) {
        warn(kEveryPoint, PointValue::grid_current, -1, {kFirstSegmentLine, kGridCurrentField[1]},
             "the grid currents " + at[1] + " lie above those " + at[0] + " at " +
                 std::to_string(above) +
                 " of the 8 points; the higher plate voltage draws the electrons away from the "
                 "grid: the two lines swapped?");
        return;
      }
    }
    for (int c = 0; c < 2; ++c) {
      if (line_done[c]) continue;
      for (int j = 0; j < kPoints; ++j) {
        double ig = p.grid_current[c][j];
        // Ig comes back as the adjusted current plus Eg Ib / Eb, and Eg
        // comes back a little off too.
        const double read_back = grid_current_slack(j) + grid_voltage_slack(p, c, j) *
                                                             std::fabs(p.plate_current[j]) /
                                                             std::fabs(p.plate_voltage[c]);
        if (ig + read_back < -1e-9)
          warn_grid_current(c, j,
                            "Ig " + at[c] + " is " + grid_current_text(c, j) + ", below zero");
        else if (ig > p.plate_current[j])
          warn_grid_current(c, j,
                            "Ig " + at[c] + " is " + grid_current_text(c, j) +
                                ", not below the plate current " + single_text(p.plate_current[j]) +
                                " A");
      }
      check_grid_current_law(c);
      for (int j = 1; j < kPoints; ++j) {
        double before = p.grid_current[c][j - 1], now = p.grid_current[c][j];
        if (ig_named[c][j] || ig_named[c][j - 1]) continue;
        if (now + grid_current_slack(j) < before * (1 - L::kGridCurrentFall))
          warn_grid_current(c, j,
                            "Ig " + at[c] + " is " + grid_current_text(c, j) + ", below the " +
                                grid_current_text(c, j - 1) + " of point " + std::to_string(j) +
                                ", while the grid voltage rises");
      }
    }
    if (line_done[0] || line_done[1]) return;
    for (int j = 0; j < kPoints; ++j)
      if (over[j] && !ig_named[0][j] && !ig_named[1][j])
        warn_grid_current(1, j,
                          "Ig " + at[1] + " is " + grid_current_text(1, j) + ", above the " +
                              grid_current_text(0, j) + " " + at[0] +
                              ": the higher plate voltage draws more of the current to the plate");
  }

  // The grid's share of the plate current, Ig / Ib = a + b * v with
  // v = max(Eg, 0) / (Eg + Eb/mu): its share of the voltage that draws the
  // current. Fitted with relative weights, each point judged without itself.
  void check_grid_current_law(int c) {
    double m = law.valid && law.inverse_mu > 0 ? law.inverse_mu
               : tube.amplification_factor > 0 ? 1 / static_cast<double>(tube.amplification_factor)
                                               : 0;
    double share[kPoints], v[kPoints], v_reading[kPoints];
    bool clearly_below[kPoints], clearly_above[kPoints];  // zero grid voltage, beyond the reading
    bool use[kPoints];
    auto voltage_share = [&](double eg) {
      double effective = eg + m * p.plate_voltage[c];
      return eg > 0 && effective > 0 ? eg / effective : 0.0;
    };
    for (int j = 0; j < kPoints; ++j) {
      double eg = p.grid_voltage[c][j];
      double t = std::fabs(eg) < L::kLargeGridVoltage ? L::kGridVoltageTolerance
                                                      : L::kGridVoltageToleranceLarge;
      v[j] = voltage_share(eg);
      v_reading[j] = std::fabs(voltage_share(eg + t) - voltage_share(eg - t)) / 2;
      clearly_below[j] = voltage_share(eg + t) == 0;
      clearly_above[j] = voltage_share(eg - t) > 0;
      share[j] = p.grid_current[c][j] / p.plate_current[j];
      // A point whose grid voltage is a slip has no share of the voltage to judge by.
      use[j] = !ig_named[c][j] && !eg_named[c][j] && p.grid_current[c][j] > L::kLeastGridCurrent;
    }
    struct Line {
      bool valid;
      double a, b, rms_log;
    };
    auto fit = [&](int without) {
      double sw = 0, sv = 0, svv = 0, sy = 0, svy = 0;
      int count = 0;
      for (int j = 0; j < kPoints; ++j) {
        if (!use[j] || j == without) continue;
        // Weighed by each share's own error: the rounding, and what the
        // reading of its grid voltage moves the share of the voltage by.
        double error = share[j] * (L::kGridCurrentShare + v_reading[j]);
        double w = 1 / (error * error);
        sw += w, sv += w * v[j], svv += w * v[j] * v[j], sy += w * share[j],
            svy += w * v[j] * share[j];
        ++count;
      }
      double det = sw * svv - sv * sv;
      if (count < 4) return Line{false, 0, 0, 0};
      Line l{true, sy / sw, 0, 0};
      if (det > 1e-12 * sw * svv)
        l = {true, (sy * svv - sv * svy) / det, (sw * svy - sv * sy) / det, 0};
      double squares = 0;
      for (int j = 0; j < kPoints; ++j) {
        if (!use[j] || j == without) continue;
        double predicted = l.a + l.b * v[j];
        double r = predicted > 0 ? std::log(share[j] / predicted) : 10;
        squares += r * r;
      }
      l.rms_log = std::sqrt(squares / count);
      return l;
    };
    struct Slip {
      int j;
      double predicted;
    };
    std::vector<Slip> slips;
    for (;;) {
      double worst = 1;
      Slip slip{-1, 0};
      for (int j = 0; j < kPoints; ++j) {
        bool set_aside =
            std::any_of(slips.begin(), slips.end(), [j](const Slip& s) { return s.j == j; });
        if (ig_named[c][j] || eg_named[c][j] || set_aside) continue;
        Line l = fit(j);
        if (!l.valid) return;
        double predicted = (l.a + l.b * v[j]) * p.plate_current[j];
        if (!(predicted > 0)) continue;
        // The law moved by the reading of the point's grid voltage.
        double moved = 1 + std::fabs(l.b) * v_reading[j] / std::max(l.a + l.b * v[j], 1e-12);
        // Where no other point stands clearly below zero grid voltage, the
        // law's base is carried to the point from afar, and where fewer than
        // two others stand clearly above it, so is its rise; then only a slip
        // of a decimal point is told from a real tube's share (which may fall
        // before it rises, as the worked example's does).
        bool base_known = false;
        int rising = 0;
        for (int k = 0; k < kPoints; ++k)
          if (k != j && use[k]) {
            base_known = base_known || clearly_below[k];
            if (clearly_above[k]) ++rising;
          }
        bool carried = v[j] == 0 ? !base_known : rising < 2;
        double factor = std::max({L::kGridCurrentFactor * (1 + L::kGridCurrentShare) * moved,
                                  std::exp(L::kSpread * l.rms_log),
                                  carried ? L::kGridCurrentCarriedFactor : 1.0});
        double ig = p.grid_current[c][j];
        double score = 0;
        double upper = ig + grid_current_slack(j);
        if (upper < predicted)
          score = std::log(predicted / std::max(upper, 1e-12)) / std::log(factor);
        if (ig > L::kLeastGridCurrent && ig > predicted && (rising > 0 || v[j] == 0))
          score = std::log(ig / predicted) / std::log(factor);
        if (score > worst) worst = score, slip = {j, predicted};
      }
      if (slip.j < 0) break;
      if (static_cast<int>(slips.size()) == L::kMostGridCurrentSlips) return;
      slips.push_back(slip);
      use[slip.j] = false;
    }
    std::sort(slips.begin(), slips.end(), [](const Slip& a, const Slip& b) { return a.j < b.j; });
    for (const Slip& s : slips) {
      double ig = p.grid_current[c][s.j];
      warn_grid_current(c, s.j,
                        "Ig " + at[c] + " is " + grid_current_text(c, s.j) + ", far " +
                            (ig > s.predicted ? "above" : "below") +
                            " the curve through the other points (" + amperes(s.predicted) + ")");
    }
  }
};

}  // namespace

std::vector<FileWarning> check_physics(const TubeFile& tube) {
  Checker k(tube);
  k.check_limits();
  if (k.usable()) {
    k.check_grid_voltage_order();
    k.check_law();
    k.check_grid_voltage_points();
    k.check_mu();
    k.check_grid_currents();
  }
  std::stable_sort(k.out.begin(), k.out.end(), [](const FileWarning& a, const FileWarning& b) {
    auto group = [](const FileWarning& w) {
      return w.point == 0 ? 0 : w.point == kEveryPoint ? 1 : 2;
    };
    if (group(a) != group(b)) return group(a) < group(b);
    if (a.point != b.point) return a.point < b.point;
    return a.place.line != b.place.line ? a.place.line < b.place.line
                                        : a.place.field < b.place.field;
  });
  return std::move(k.out);
}

}  // namespace kestrin
