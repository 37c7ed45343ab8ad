// SPDX-License-Identifier: MIT
#include "app/tube_model/koren_law.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kestrin::tube_model {
namespace {

struct Case {
  const char* name;
  KorenParameters law;
  double eg, eb;
};

// Published-looking laws of a high-mu, a medium-mu and a power triode, at
// points from the remote-cutoff tail to positive grid.
const Case kCases[] = {
    {"high-mu tail", {100, 1.4, 1060, 600, 300}, -3.5, 250},
    {"high-mu", {100, 1.4, 1060, 600, 300}, -1, 150},
    {"medium-mu", {21.5, 1.3, 1180, 84, 300}, -8, 200},
    {"power deep", {3.9, 1.4, 1550, 65, 300}, -90, 300},
    {"power positive grid", {3.9, 1.4, 1550, 65, 300}, 10, 200},
    {"low plate voltage", {20, 1.35, 1000, 100, 5000}, -1, 30},
};

TEST(KorenLaw, GridVoltageInvertsTheCurrent) {
  for (const Case& c : kCases) {
    double ib = koren_plate_current(c.law, c.eg, c.eb);
    ASSERT_GT(ib, 0) << c.name;
    EXPECT_NEAR(koren_grid_voltage(c.law, ib, c.eb), c.eg, 1e-9 * (1 + std::fabs(c.eg))) << c.name;
  }
}

TEST(KorenLaw, SlopesAreThePartialDerivatives) {
  for (const Case& c : kCases) {
    KorenSlopes s = koren_slopes(c.law, c.eg, c.eb);
    const double h = 1e-4;
    double gm =
        (koren_plate_current(c.law, c.eg + h, c.eb) - koren_plate_current(c.law, c.eg - h, c.eb)) /
        (2 * h);
    double gp =
        (koren_plate_current(c.law, c.eg, c.eb + h) - koren_plate_current(c.law, c.eg, c.eb - h)) /
        (2 * h);
    EXPECT_DOUBLE_EQ(s.plate_current, koren_plate_current(c.law, c.eg, c.eb)) << c.name;
    EXPECT_NEAR(s.transconductance, gm, 1e-6 * gm) << c.name;
    EXPECT_NEAR(s.plate_conductance, gp, 1e-6 * gp) << c.name;
  }
}

TEST(KorenLaw, AmplificationIsMuWellAboveCutoff) {
  // Eb much above sqrt(Kvb), E1 far above Eb / Kp: gm rp is the law's mu.
  KorenParameters law{100, 1.4, 1060, 600, 300};
  EXPECT_NEAR(koren_slopes(law, -0.5, 300).amplification(), 100, 1.5);
  // At low plate voltage Kvb takes mu down.
  EXPECT_LT(koren_slopes({20, 1.35, 1000, 100, 5000}, -0.2, 30).amplification(), 15);
}

TEST(KorenLaw, NoCurrentWithoutPlateVoltage) {
  EXPECT_EQ(koren_plate_current(kCases[0].law, 0, 0), 0);
  EXPECT_EQ(koren_slopes(kCases[0].law, 0, -5).plate_current, 0);
}

}  // namespace
}  // namespace kestrin::tube_model
