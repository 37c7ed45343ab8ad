// SPDX-License-Identifier: MIT
// The tube's model on clean triodes drawn apart from the fit, by Koren's law
// and by a three-halves-power law with a remote-cutoff tail, each read off
// its chart its own way: its plate currents against the typed ones, its
// slopes against the generating law's, and the files it refuses.
#include "app/tube_check/fitted_model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>

#include "support/koren_triodes.h"
#include "support/power_law_triodes.h"
#include "support/process.h"

namespace kestrin {
namespace {

using testing::kTriodeFamilies;
using testing::TriodeFamily;
using testing::Typed;

std::optional<FittedModel> model_of(const Typed& typed) {
  std::optional<std::string> file = testing::typed_tube_file(typed);
  if (!file) return std::nullopt;
  return fit_tube_model(points_of(read_tube_file(*file).tube));
}

// The worst |law - typed| plate current at the typed grid voltages, as a
// share of the largest: what reading the chart alone costs, which no model
// can do better than.
template <class Triode, class Law>
double reading_share(const Triode& t, Law law) {
  double worst = 0;
  for (int c = 0; c < 2; ++c)
    for (int j = 0; j < kPoints; ++j)
      worst = std::fmax(
          worst,
          std::fabs(law(t, static_cast<double>(testing::typed_value(t.typed.grid_voltage[c][j])),
                        t.plate_voltage[c]) -
                    t.plate_current[j]));
  return worst / t.plate_current[kPoints - 1];
}

// Errors as shares of the largest plate current, over tubes.
struct Tally {
  int tubes = 0, refused = 0, over = 0;  // over: mean above 2 % or worst above 5 %
  int beyond_small = 0;                  // mean above 2 % or worst above 8 %
  double mean = 0, worst = 0, reading = 0,
         worst_mean = 0;  // means of the means, worst of the worst
  void add(const std::optional<FittedModel>& m, double reading_worst) {
    if (!m) return;  // the screens would have stopped on it: never a file
    ++tubes;
    if (!m->valid) {
      ++refused;
      return;
    }
    double mean_share = m->mean_error / m->largest_current;
    double worst_share = m->worst_error / m->largest_current;
    mean += mean_share, worst = std::fmax(worst, worst_share);
    worst_mean = std::fmax(worst_mean, mean_share);
    reading = std::fmax(reading, reading_worst);
    over += mean_share > 0.02 || worst_share > 0.05;
    beyond_small += mean_share > 0.03 || worst_share > 0.08;
  }
  void print(const char* family, const char* law) const {
    int fitted = tubes - refused;
    std::printf(
        "%-22s %-12s %3d tubes, %d refused, %2d over 2 %%/5 %%; mean %.2f %% (a tube's at most "
        "%.2f %%), worst %.2f %% "
        "(the law itself at the typed points: %.2f %%)\n",
        family, law, tubes, refused, over, fitted ? 100 * mean / fitted : 0, 100 * worst_mean,
        100 * worst, 100 * reading);
  }
};

TEST(FittedModel, FollowsCleanTubesWithinTwoPercentMeanFiveWorst) {
  for (std::uint64_t seed : {20270104u, 31u}) {
    std::mt19937_64 random(seed);
    std::printf("seed %llu: model plate current against the typed, share of the largest\n",
                static_cast<unsigned long long>(seed));
    for (TriodeFamily family : kTriodeFamilies) {
      Tally koren, power;
      // Under an emulator a fifth of them: the figures are the native run's.
      for (int n = 0; n < 100 / (testing::emulation_slowdown() > 1 ? 5 : 1); ++n) {
        testing::KorenTriode k = testing::draw_koren_triode(random, family);
        koren.add(model_of(k.typed), reading_share(k, testing::koren_generator::plate_current));
        testing::PowerLawTriode p = testing::draw_power_law_triode(random, family);
        power.add(model_of(p.typed), reading_share(p, testing::power_law_generator::plate_current));
      }
      koren.print(testing::family_name(family), "Koren's law");
      power.print(testing::family_name(family), "power law");
      // On tubes of its own law the model is off by no more than 2 % on
      // average and 5 % at the worst point, but for small-signal tubes: read
      // to 0.1 V at a few mA/V, the chart alone puts the law itself up to 7 %
      // off at the typed points, and the model with it (3 % and 8 % there).
      // The other law's figures are the record.
      bool small = family == TriodeFamily::small_signal;
      EXPECT_EQ(koren.refused, 0) << testing::family_name(family);
      EXPECT_EQ(small ? koren.beyond_small : koren.over, 0) << testing::family_name(family);
    }
  }
}

// gm, rp and mu at each point are the generating law's, within what the
// fit of points read off a chart leaves: slopes are a fit's least certain
// figures, up to 14 % off here (the law's slopes by differences).
TEST(FittedModel, SlopesAreTheLaws) {
  std::mt19937_64 random(7);
  for (TriodeFamily family : kTriodeFamilies)
    for (int n = 0; n < 20; ++n) {
      testing::KorenTriode t = testing::draw_koren_triode(random, family);
      std::optional<FittedModel> m = model_of(t.typed);
      if (!m) continue;
      ASSERT_TRUE(m->valid) << m->refusal;
      for (int c = 0; c < 2; ++c)
        for (int j = 2; j < kPoints; ++j) {
          namespace g = testing::koren_generator;
          double eg = t.grid_voltage[c][j], eb = t.plate_voltage[c], h = 1e-4;
          double gm = (g::plate_current(t, eg + h, eb) - g::plate_current(t, eg - h, eb)) / (2 * h);
          double gp = (g::plate_current(t, eg, eb + h) - g::plate_current(t, eg, eb - h)) / (2 * h);
          const ModelPoint& at = m->at[c][j];
          SCOPED_TRACE(std::string(testing::family_name(family)) + " point " +
                       std::to_string(j + 1) + (c ? " high" : " low"));
          EXPECT_NEAR(at.transconductance / gm, 1, 0.2);
          EXPECT_NEAR(at.plate_resistance * gp, 1, 0.2);
          EXPECT_NEAR(at.amplification / (gm / gp), 1, 0.2);
        }
    }
}

// A file that leaves the law open, or one it cannot follow, gives no model.
TEST(FittedModel, RefusesPointsThatGiveNoModel) {
  std::mt19937_64 random(11);
  Typed clean = testing::draw_koren_triode(random, TriodeFamily::medium_mu).typed;
  struct Case {
    const char* what;
    void (*change)(Typed&);
    const char* refusal;  // "" for a model
  } cases[] = {
      {"clean", [](Typed&) {}, ""},
      {"two grid voltages at the low plate voltage",
       [](Typed& t) {
         for (int j = 0; j < kPoints; ++j) t.grid_voltage[0][j] = j < 4 ? "-10" : "-5";
       },
       "fewer than three distinct grid voltages with plate current at the low plate voltage"},
      {"equal plate voltages", [](Typed& t) { t.high = t.low; },
       "the two plate voltages are the same"},
      {"a grid line from another tube",
       [](Typed& t) {
         const char* line[] = {"-40", "-2", "-30", "-1", "-20", "0", "-10", "1"};
         for (int j = 0; j < kPoints; ++j) t.grid_voltage[1][j] = line[j];
       },
       "Koren's law does not follow its points"},
  };
  for (const Case& c : cases) {
    Typed t = clean;
    c.change(t);
    std::optional<FittedModel> m = model_of(t);
    ASSERT_TRUE(m) << c.what;
    EXPECT_EQ(m->valid, *c.refusal == '\0') << c.what << ": " << m->refusal;
    EXPECT_EQ(m->refusal.rfind(c.refusal, 0), 0u) << c.what << ": " << m->refusal;
  }
}

}  // namespace
}  // namespace kestrin
