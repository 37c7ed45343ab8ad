// SPDX-License-Identifier: MIT
// The subcircuit as text and as a circuit: ngspice must draw the law's
// currents where the law is defined, and finite, signed-right currents at
// any node voltages.
#include "app/spice/spice_subcircuit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <vector>

#include "support/ngspice.h"

namespace kestrin {
namespace {

using testing::ngspice_program;

// Hand-chosen triodes: high-mu small-signal, low-mu power, and two
// transmitting triodes with grid current.
std::vector<SpiceModel> models() {
  SpiceModel small{};
  small.tube_name = "SMALL", small.source = "SMALL.TUB";
  small.mu = 100, small.ex = 1.4, small.kg1 = 1060, small.kp = 600, small.kvb = 300;
  small.cathode_grid_capacitance = 1.6f, small.plate_grid_capacitance = 1.7f;
  SpiceModel power{};
  power.tube_name = "POWER", power.source = "POWER.TUB";
  power.mu = 4.2, power.ex = 1.4, power.kg1 = 1500, power.kp = 60, power.kvb = 300;
  power.cathode_grid_capacitance = 7.5f, power.plate_grid_capacitance = 16.5f;
  SpiceModel sender = small;
  sender.tube_name = "SENDER", sender.source = "SENDER.TUB";
  sender.mu = 160, sender.ex = 1.35, sender.kg1 = 300, sender.kp = 400, sender.kvb = 2000;
  sender.grid_current = true;
  sender.grid_scale = 0.5, sender.grid_power = 1.2, sender.grid_onset = -0.5;
  // A share whose slope is endless at the onset (b < 1), as fits give.
  SpiceModel steep = sender;
  steep.tube_name = "STEEP", steep.grid_power = 0.55, steep.grid_onset = -3.25;
  return {small, power, sender, steep};
}

// The law written out once more, as its comment states it.
struct Currents {
  double plate, grid;
};
Currents law(const SpiceModel& m, double eb, double eg) {
  double x = m.kp * (1 / m.mu + eg / std::sqrt(m.kvb + eb * eb));
  double e1 = eb / m.kp * std::log1p(std::exp(x));
  double ib = e1 > 0 ? 2 * std::pow(e1, m.ex) / m.kg1 : 0;
  double ig = 0;
  if (m.grid_current && eg > m.grid_onset && eb > 0)
    ig = m.grid_scale * ib * std::pow((eg - m.grid_onset) / eb, m.grid_power);
  return {ib, ig};
}

using testing::HeldPoint;

std::vector<Currents> simulated(const SpiceModel& m, const std::vector<HeldPoint>& held) {
  testing::HeldRun run =
      testing::held_currents(spice_subcircuit(m), spice_subcircuit_name(m.tube_name), held);
  EXPECT_EQ(run.run.exit_status, 0) << run.run.out << run.run.err;
  std::vector<Currents> out;
  for (std::size_t i = 0; i < held.size(); ++i) {
    const testing::HeldCurrents& c = run.currents[i];
    EXPECT_FALSE(std::isnan(c.plate) || std::isnan(c.grid)) << "point " << i << " not printed:\n"
                                                            << run.run.out << run.run.err;
    out.push_back({c.plate, c.grid});
  }
  return out;
}

TEST(SpiceSubcircuit, NameKeepsLettersAndDigits) {
  struct Case {
    const char* tube;
    const char* name;
  } cases[] = {{"X500", "X500"}, {"12AX7", "12AX7"}, {"6SN7-GT", "6SN7_GT"}, {"A B.C", "A_B_C"},
               {"\x82X", "_X"},  {"", "TUBE"},       {"x_y", "x_y"}};
  for (const Case& c : cases) EXPECT_EQ(spice_subcircuit_name(c.tube), c.name) << c.tube;
}

// A file name or tube name holding a line end must not start a card of its
// own: every line is a comment or one of the subcircuit's cards, in ASCII.
TEST(SpiceSubcircuit, EveryLineIsACommentOrACard) {
  SpiceModel m = models()[2];
  m.tube_name = "A\r\n.end";
  m.source = "x\n.include /etc/passwd\n\x82.TUB";
  m.plate_grid_capacitance = 0;
  m.cathode_grid_capacitance = -2;
  std::istringstream lines(spice_subcircuit(m));
  int cards = 0;
  for (std::string line; std::getline(lines, line);) {
    for (char c : line) EXPECT_TRUE(c >= 0x20 && c < 0x7F) << line;
    if (line[0] == '*') continue;
    ++cards;
    EXPECT_TRUE(line.rfind(".SUBCKT A___end p g k", 0) == 0 || line.rfind(".ENDS", 0) == 0 ||
                line[0] == 'B')
        << line;
  }
  EXPECT_EQ(cards, 7);  // .SUBCKT, five sources, .ENDS: no capacitor of 0 or below
}

class SpiceInNgspice : public ::testing::Test {
 protected:
  void SetUp() override {
    if (ngspice_program().empty()) GTEST_SKIP() << "ngspice is not installed: not simulated";
  }
};

TEST_F(SpiceInNgspice, CurrentsAreTheLaws) {
  for (const SpiceModel& m : models()) {
    std::vector<HeldPoint> held;
    for (double eb : {50.0, 150.0, 300.0, 1000.0, 3000.0})
      for (double eg : {-100.0, -30.0, -3.0, -1.0, 0.0, 2.0, 20.0}) held.push_back({eb, eg});
    std::vector<Currents> got = simulated(m, held);
    for (std::size_t i = 0; i < got.size(); ++i) {
      Currents want = law(m, held[i].plate_voltage, held[i].grid_voltage);
      EXPECT_NEAR(got[i].plate, want.plate, 1e-9 * std::fabs(want.plate) + 1e-15)
          << m.tube_name << " at Eb " << held[i].plate_voltage << " V, Eg " << held[i].grid_voltage
          << " V";
      // The grid law's Eb is sqrt(Eb*Eb+1) there, b/(2 Eb^2) apart, and its
      // power of u = (Eg-onset)/Eb has 1E-12**b taken off.
      double eb = held[i].plate_voltage, u = (held[i].grid_voltage - m.grid_onset) / eb;
      double guard =
          1.01 * m.grid_power / (2 * eb * eb) + (u > 0 ? std::pow(1e-12 / u, m.grid_power) : 0);
      EXPECT_NEAR(got[i].grid, want.grid, (1e-9 + guard) * std::fabs(want.grid) + 1e-15)
          << m.tube_name << " at Eb " << held[i].plate_voltage << " V, Eg " << held[i].grid_voltage
          << " V";
    }
  }
}

// Node voltages no circuit should reach, and the kinks of the guards
// exactly: the operating point is still found and every current is finite,
// none flows out of the plate, none into the grid at or below its onset.
TEST_F(SpiceInNgspice, CurrentsStayFiniteAnywhere) {
  const double voltages[] = {-1e5, -1e3, -1, -1e-9, 0, 1e-9, 1e-3, 1, 30, 1e3, 1e5, 1e7};
  for (const SpiceModel& m : models()) {
    std::vector<HeldPoint> held;
    for (double eb : voltages) {
      for (double eg : voltages) held.push_back({eb, eg});
      held.push_back({eb, m.grid_onset});
    }
    std::vector<Currents> got = simulated(m, held);
    for (std::size_t i = 0; i < got.size(); ++i) {
      const HeldPoint& h = held[i];
      SCOPED_TRACE(m.tube_name + " at Eb " + std::to_string(h.plate_voltage) + " V, Eg " +
                   std::to_string(h.grid_voltage) + " V");
      EXPECT_TRUE(std::isfinite(got[i].plate) && std::isfinite(got[i].grid));
      EXPECT_GE(got[i].plate, 0);
      if (h.plate_voltage <= 0) {
        EXPECT_EQ(got[i].plate, 0);
      }
      EXPECT_GE(got[i].grid, 0);
      if (!m.grid_current || h.grid_voltage <= m.grid_onset) {
        EXPECT_EQ(got[i].grid, 0);
      }
    }
  }
}

}  // namespace
}  // namespace kestrin
