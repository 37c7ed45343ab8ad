// SPDX-License-Identifier: MIT
// Each point is judged by what all the others say of it: the laws are fitted
// without the point, and the point is a slip only when it lies outside both
// the reading of its chart and the scatter of the others about the law. The
// worst such point is set aside and the rest judged again, so one slip
// cannot make its neighbours look wrong. Values are judged as typed.
#include "app/tube_check/physics_checks.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/tube_check/grid_current_checks.h"
#include "app/tube_check/grid_voltage_judge.h"
#include "app/tube_check/physics_limits.h"
#include "app/tube_check/physics_warnings.h"
#include "app/tube_check/reading_precision.h"
#include "app/tube_check/shifted_lines.h"

namespace kestrin {
namespace {

namespace L = physics_limits;

struct Checker : PhysicsWarnings {
  double step[2][kPoints] = {};                            // the reading step of each grid voltage
  tube_model::KorenFit koren{false, {}, {}, HUGE_VAL, 0};  // without the slips
  bool law_use[2][kPoints] = {};
  bool grid_voltages_swapped = false;

  explicit Checker(const TubeFile& t) : PhysicsWarnings(t) {
    for (int c = 0; c < 2; ++c) reading_steps(typed.grid_voltage[c], step[c]);
  }

  bool usable() const {
    const TubePoints& p = read_back;
    for (int c = 0; c < 2; ++c)
      if (!(p.plate_voltage[c] > 0) || !std::isfinite(p.plate_voltage[c])) return false;
    for (int j = 0; j < kPoints; ++j) {
      if (!(p.plate_current[j] > 0) || !std::isfinite(p.plate_current[j])) return false;
      for (int c = 0; c < 2; ++c)
        if (!std::isfinite(p.grid_voltage[c][j]) || !std::isfinite(p.grid_current[c][j]))
          return false;
    }
    return p.plate_voltage[0] < p.plate_voltage[1];
  }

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
      if (typed.grid_voltage[1][j] > typed.grid_voltage[0][j]) ++above;
    if (above < L::kSwappedPoints) return;
    grid_voltages_swapped = true;
    warn(kEveryPoint, PointValue::grid_voltage, -1, {kFirstSegmentLine, kGridVoltageField[1]},
         "the grid voltages " + at[1] + " lie above those " + at[0] + " at " +
             std::to_string(above) +
             " of the 8 points; at the higher plate voltage the same plate current takes a "
             "lower grid voltage: the two lines swapped?");
  }

  // A fall names its outlier: the point below both neighbours, or the one
  // before it when that one stands above both of its own.
  static int outlier_of_fall(const double (&v)[kPoints], int j) {
    if (j + 1 < kPoints && v[j + 1] >= v[j - 1]) return j;
    if (j - 2 >= 0 && v[j - 2] <= v[j]) return j - 1;
    return j;
  }

  void check_grid_voltage_points() {
    for (int j = 0; j < kPoints; ++j) {
      double low = typed.grid_voltage[0][j], high = typed.grid_voltage[1][j];
      if (!grid_voltages_swapped && !eg_named[0][j] && !eg_named[1][j] && high > low)
        warn_grid_voltage(1, j,
                          "Eg " + at[1] + " is " + grid_voltage_text(1, j) + ", not below the " +
                              grid_voltage_text(0, j) + " " + at[0] +
                              ": at the higher plate voltage the same plate current takes a "
                              "lower grid voltage");
    }
    for (int c = 0; c < 2; ++c)
      for (int j = 1; j < kPoints; ++j) {
        if (eg_named[c][j] || eg_named[c][j - 1]) continue;
        if (!(typed.grid_voltage[c][j] < typed.grid_voltage[c][j - 1])) continue;
        int k = outlier_of_fall(typed.grid_voltage[c], j);
        int other = k == j ? j - 1 : j;
        warn_grid_voltage(c, k,
                          "Eg " + at[c] + " is " + grid_voltage_text(c, k) + ", " +
                              (k == j ? "below" : "above") + " the " + grid_voltage_text(c, other) +
                              " of point " + std::to_string(other + 1) +
                              ", while the plate current rises");
      }
  }

  // The laws fitted, slips set aside one by one; each slip named.
  void check_law() {
    bool use[2][kPoints];
    for (auto& row : use) std::fill(std::begin(row), std::end(row), true);
    struct Slip {
      int c, j;
      double predicted;
    };
    std::vector<Slip> slips;
    tube_model::KorenFit first{false, {}, {}, HUGE_VAL, 0};
    for (;;) {
      GridVoltageJudgement judged = judge_grid_voltages(typed, step, use);
      if (!judged.valid) return;
      double worst = 1;
      Slip slip{-1, -1, 0};
      for (int c = 0; c < 2; ++c)
        for (int j = 0; j < kPoints; ++j)
          if (use[c][j] && judged.score[c][j] > worst)
            worst = judged.score[c][j], slip = {c, j, judged.predicted[c][j]};
      if (slip.c < 0) {
        koren = judged.law;
        for (int c = 0; c < 2; ++c) std::copy(std::begin(use[c]), std::end(use[c]), law_use[c]);
        break;
      }
      if (static_cast<int>(slips.size()) == L::kMostSlips) {
        // The law does not hold: it names no slip, and mu is judged by the
        // law of all the points.
        koren = first;
        for (auto& row : law_use) std::fill(std::begin(row), std::end(row), true);
        mu = koren.valid ? koren.law.mu : 0;
        return;
      }
      if (slips.empty()) first = judged.law;
      slips.push_back(slip);
      use[slip.c][slip.j] = false;
    }
    if (koren.valid) mu = koren.law.mu;
    std::sort(slips.begin(), slips.end(),
              [](const Slip& a, const Slip& b) { return a.j != b.j ? a.j < b.j : a.c < b.c; });
    for (std::size_t k = 0; k < slips.size(); ++k) {
      const Slip& s = slips[k];
      double eg = typed.grid_voltage[s.c][s.j];
      const Slip* other = k + 1 < slips.size() && slips[k + 1].j == s.j ? &slips[k + 1] : nullptr;
      if (other != nullptr &&
          (eg > s.predicted) == (typed.grid_voltage[other->c][s.j] > other->predicted)) {
        // Both grid voltages of the point off the same way: its plate current.
        int j = s.j;
        eg_named[0][j] = eg_named[1][j] = true;
        warn(j + 1, PointValue::plate_current, -1, {line_of_point(j), j == kPoints - 1 ? 2 : 1},
             "both grid voltages, " + grid_voltage_text(0, j) + " " + at[0] + " and " +
                 grid_voltage_text(1, j) + " " + at[1] +
                 ", lie far from the curves through the other points (" +
                 volts(s.c == 0 ? s.predicted : other->predicted) + " and " +
                 volts(s.c == 0 ? other->predicted : s.predicted) + "): is the plate current " +
                 single_text(typed.plate_current[j]) + " A mistyped?");
        ++k;
        continue;
      }
      warn_grid_voltage(s.c, s.j,
                        "Eg " + at[s.c] + " is " + grid_voltage_text(s.c, s.j) + ", far " +
                            (eg > s.predicted ? "above" : "below") +
                            " the curve through the other points (" + volts(s.predicted) + ")");
    }
  }

  // A line typed a point early: the law's slips on it are one warning about
  // the line. Only where the law named a slip, so a clean tube costs nothing.
  void check_shifted() {
    bool slips = std::any_of(out.begin(), out.end(), [](const FileWarning& w) {
      return w.value == PointValue::grid_voltage || w.value == PointValue::plate_current;
    });
    if (!slips) return;
    ShiftedLine line = find_shifted_line(typed, step);
    if (line == ShiftedLine::none) return;
    std::erase_if(out, [](const FileWarning& w) {
      return w.value == PointValue::grid_voltage || w.value == PointValue::plate_current;
    });
    for (auto& row : eg_named) std::fill(std::begin(row), std::end(row), true);
    if (line == ShiftedLine::plate_current) {
      warn(kEveryPoint, PointValue::plate_current, -1, {kFirstSegmentLine, 1},
           "the grid voltages follow the curves a point later than typed: the plate currents "
           "shifted by one (their first value dropped, the last typed twice)?");
      return;
    }
    int c = line == ShiftedLine::grid_voltage_low ? 0 : 1;
    warn(kEveryPoint, PointValue::grid_voltage, c, {kFirstSegmentLine, kGridVoltageField[c]},
         "the grid voltages " + at[c] +
             " follow the curve through the others a point later than typed: the line shifted "
             "by one (its first value dropped, the last typed twice)?");
  }

  // The law's mean miss in volts over the points it was fitted to.
  double rms_volts(const tube_model::KorenFit& fit) const {
    double squares = 0;
    int count = 0;
    for (int c = 0; c < 2; ++c)
      for (int j = 0; j < kPoints; ++j)
        if (law_use[c][j]) {
          double r =
              fit.residuals[static_cast<std::size_t>(c) * kPoints + static_cast<std::size_t>(j)];
          squares += r * r, ++count;
        }
    return count > 0 ? std::sqrt(squares / count) : 0;
  }

  // Point by point, with enough decimals that the two ends differ.
  std::string mu_range() const {
    double lowest = HUGE_VAL, highest = -HUGE_VAL;
    for (int j = 0; j < kPoints; ++j) {
      double gap = typed.grid_voltage[0][j] - typed.grid_voltage[1][j];
      if (gap > 0) {
        double point_mu = (typed.plate_voltage[1] - typed.plate_voltage[0]) / gap;
        lowest = std::min(lowest, point_mu), highest = std::max(highest, point_mu);
      }
    }
    if (!(lowest <= highest)) return "";
    int decimals = 0;
    while (decimals < 3 && lowest < highest &&
           plain_number(lowest, decimals) == plain_number(highest, decimals))
      ++decimals;
    return ", " + plain_number(lowest, decimals) + " to " + plain_number(highest, decimals) +
           " point by point";
  }

  // mu against the points: Koren's law fitted with the typed mu held must fit
  // nearly as well as with mu free. A plate voltage typed wrong moves every
  // Eb / mu as well, so it shows here too.
  // The mu the law gives the points: gm rp at each, their median. (Koren's
  // mu is its value at high plate voltage; with Kvb large it lies above.)
  double implied_mu() const {
    std::vector<double> mus;
    for (int c = 0; c < 2; ++c)
      for (int j = 0; j < kPoints; ++j)
        mus.push_back(
            tube_model::koren_slopes(koren.law, typed.grid_voltage[c][j], typed.plate_voltage[c])
                .amplification());
    std::nth_element(mus.begin(), mus.begin() + kPoints, mus.end());
    return mus[kPoints];
  }

  void check_mu() {
    if (grid_voltages_swapped || !koren.valid) return;
    double typed_mu = static_cast<double>(tube.amplification_factor);
    double implied = implied_mu();
    auto beyond_factor = [&](double law_mu) {
      return !(law_mu > 0) || typed_mu > L::kMuFactor * law_mu || typed_mu * L::kMuFactor < law_mu;
    };
    bool far = !(typed_mu > 0) || beyond_factor(implied);
    tube_model::KorenFit held{false, {}, {}, HUGE_VAL, 0};
    // Where the law does not follow the tube, mu held judges nothing finer.
    if (!far && koren.normalized_error <= L::kLawHolds) {
      std::vector<tube_model::TriodePoint> points;
      for (int c = 0; c < 2; ++c)
        for (int j = 0; j < kPoints; ++j)
          points.push_back({typed.grid_voltage[c][j], typed.plate_voltage[c],
                            typed.plate_current[j],
                            law_use[c][j] ? 1 / (step[c][j] * step[c][j]) : 0});
      // mu held where the typed one puts the law's mu at the points.
      tube_model::KorenBounds bounds = L::kKorenBounds;
      bounds.low.mu = bounds.high.mu = koren.law.mu * typed_mu / implied;
      held = tube_model::refit_koren(points, koren, bounds);
      far = held.valid && std::fabs(typed_mu / implied - 1) > L::kMuShare &&
            held.normalized_error > L::kHeldMuSteps &&
            held.normalized_error > L::kHeldMuWorse * koren.normalized_error;
    }
    if (!far) return;
    std::string shown = plain_number(implied, implied < 10 ? 1 : 0);
    std::string text = "the amplification factor " + single_text(typed_mu) +
                       " does not fit the grid voltages: they imply " + shown +
                       " (the change of plate voltage over the change of grid voltage at equal "
                       "plate current" +
                       mu_range() + ")";
    if (held.valid)
      text += "; with " + single_text(typed_mu) + " the law misses the points by " +
              plain_number(rms_volts(held), 2) + " V on average, with " + shown + " by " +
              plain_number(rms_volts(koren), 2) + " V";
    warn(0, PointValue::none, -1, {line_of(&TubeFile::amplification_factor), 1},
         text + ": mu or a plate voltage mistyped?");
  }
};

}  // namespace

std::vector<FileWarning> check_physics(const TubeFile& tube) {
  Checker k(tube);
  k.check_limits();
  if (k.usable()) {
    k.check_grid_voltage_order();
    if (!k.grid_voltages_swapped) k.check_law();
    k.check_shifted();
    k.check_grid_voltage_points();
    k.check_mu();
    check_grid_currents(k);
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
