// SPDX-License-Identifier: MIT
// kestrin --spice from the command line, and its subcircuit in ngspice: held
// at each typed point it must draw the typed plate current, and in a
// one-stage amplifier it must give the gain its own mu and rp promise.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <iterator>
#include <random>
#include <regex>
#include <sstream>

#include "app/tube/tube_file_reader.h"
#include "app/tube_check/fitted_model.h"
#include "app/tube_model/koren_law.h"
#include "support/koren_triodes.h"
#include "support/ngspice.h"
#include "support/power_law_triodes.h"
#include "support/process.h"
#include "support/temp_dir.h"
#include "support/tube_example.h"

namespace kestrin::testing {
namespace {

class Spice : public ::testing::Test {
 protected:
  TempDir dir;
  ProcessResult kestrin(std::vector<std::string> arguments, const std::string& input = "") {
    arguments.insert(arguments.begin(), kestrin_binary());
    ProcessOptions options;
    options.working_directory = dir.path();
    options.environment = {"LC_ALL=C.UTF-8"};
    return run_process(arguments, input, options);
  }
  // The tube saved by the screens from these answers: its file's name.
  std::string saved(const std::vector<std::string>& answers) {
    std::string input;
    for (const std::string& a : answers) input += a + "\n";
    ProcessResult r = kestrin({}, input + "S\nE\n");
    EXPECT_EQ(r.exit_status, 0) << r.out;
    return dir.file(answers[0] + ".TUB");
  }
  std::string fixture(const std::string& name) {
    std::string path = dir.file(name);
    write_file(path, read_file(std::string(KESTRIN_FIXTURES) + "/" + name));
    return path;
  }
};

std::vector<std::string> answers_of(const Typed& t, const std::string& name) {
  auto line = [](const std::string(&values)[kPoints]) {
    std::string out;
    for (int j = 0; j < kPoints; ++j) out += (j ? "," : "") + values[j];
    return out;
  };
  return {name,
          "AIR",
          t.most,
          t.low,
          t.high,
          t.mu,
          t.cathode_grid,
          t.plate_grid,
          t.plate_dissipation,
          t.grid_dissipation,
          line(t.plate_current),
          line(t.grid_voltage[0]),
          line(t.grid_voltage[1]),
          line(t.grid_current[0]),
          line(t.grid_current[1])};
}

TEST_F(Spice, OutputAndRefusals) {
  std::string triode = fixture("TRIODE2.TUB");
  ProcessResult shown = kestrin({"--spice", "TRIODE2.TUB"});
  EXPECT_EQ(shown.exit_status, 0) << shown.err;
  EXPECT_EQ(shown.err, "");
  EXPECT_EQ(shown.out.rfind("* TRIODE2: triode model of TRIODE2.TUB", 0), 0u) << shown.out;
  EXPECT_NE(shown.out.find("\n.SUBCKT TRIODE2 p g k\n"), std::string::npos) << shown.out;
  EXPECT_NE(shown.out.find("\nCgk g k 6p\nCgp g p 13.5p\n.ENDS TRIODE2\n"), std::string::npos);

  ProcessResult written = kestrin({"--spice", "-o", "triode2.lib", "TRIODE2.TUB"});
  EXPECT_EQ(written.exit_status, 0) << written.err;
  EXPECT_EQ(written.out, "");
  EXPECT_EQ(read_file(dir.file("triode2.lib")), shown.out);

  std::vector<std::string> flat = example_answers();
  flat[0] = "FLAT", flat[11] = "-10,-10,-10,-10,-5,-5,-5,-5";
  saved(flat);
  write_file(dir.file("X500.TUB"), example_file());
  write_file(dir.file("BAD.TUB"), "not a tube\r\n");
  struct Case {
    std::vector<std::string> arguments;
    int status;
    const char* says;  // on standard error
  } cases[] = {
      {{"--spice", "FLAT.TUB", "-o", "flat.lib"},
       1,
       "FLAT.TUB: no model: fewer than three distinct grid voltages with plate current at the low "
       "plate voltage\n"},
      // The worked example's two curves spread from 4 to 11 V apart; the
      // law keeps them Eb/mu apart and misses its top point by a fifth.
      {{"--spice", "X500.TUB"}, 1, "X500.TUB: no model: Koren's law does not follow its points"},
      {{"--spice", "BAD.TUB"}, 1, "BAD.TUB: line 1, field 1: expected"},
      {{"--spice", "NONE.TUB"}, 1, "NONE.TUB: cannot read: "},
      {{"--spice", "TRIODE2.TUB", "-o", "no/such/dir.lib"}, 1, "no/such/dir.lib: cannot write: "},
      {{"--spice"}, 2, "usage: kestrin"},
      {{"--spice", "TRIODE2.TUB", "X500.TUB"}, 2, "usage: kestrin"},
      {{"--spice", "TRIODE2.TUB", "-o"}, 2, "usage: kestrin"},
      {{"--spice", "TRIODE2.TUB", "-o", "a", "-o", "b"}, 2, "usage: kestrin"},
      {{"--spice", "-o", "a"}, 2, "usage: kestrin"},
  };
  for (const Case& c : cases) {
    ProcessResult r = kestrin(c.arguments);
    SCOPED_TRACE(c.arguments.back());
    EXPECT_EQ(r.exit_status, c.status) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err.rfind(c.says, 0), 0u) << r.err;
  }
  EXPECT_TRUE(read_file(dir.file("flat.lib")).empty()) << "a refused model was written";

  ProcessOptions full;
  full.output_file = "/dev/full";
  ProcessResult r = run_process({kestrin_binary(), "--spice", triode}, "", full);
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_EQ(r.err.rfind("kestrin: write error: ", 0), 0u) << r.err;
}

// --check shows the model --spice writes (or why there is none) between the
// points and the warnings; --brief stays one line.
TEST_F(Spice, CheckShowsTheModel) {
  fixture("TRIODE2.TUB");
  write_file(dir.file("X500.TUB"), example_file());
  ProcessResult r = kestrin({"--check", "TRIODE2.TUB", "X500.TUB"});
  EXPECT_EQ(r.exit_status, 0) << r.err;
  std::size_t model = r.out.find("\n  model                 Koren's law fitted to the 16 points");
  ASSERT_NE(model, std::string::npos) << r.out;
  std::size_t warnings = r.out.find("\n  no warnings\n", model);
  ASSERT_NE(warnings, std::string::npos) << r.out;
  std::string section = r.out.substr(model, warnings - model);
  // The fit's own figures are its tests'; here their form and place.
  for (const char* shown :
       {"\n  parameters            mu 5.3", ", Ex ", ", Kg1 ", ", Kp ", ", Kvb ",
        "\n  plate current off by  0.000", " A mean, 0.00", " A worst (0.", " of 0.16 A)\n",
        "\n   point  Eb (V)  Ib (A)  model Ib (A)  gm (mA/V)  rp (kohm)    mu\n"})
    EXPECT_NE(section.find(shown), std::string::npos) << shown << "\n" << section;
  std::regex row(
      "\n +[1-8] +(750|1250) +0\\.[0-9]+ +0\\.[0-9]+ +[0-9.]+ +[0-9.]+ +5\\.3[0-9]*(?=\n)");
  EXPECT_EQ(std::distance(std::sregex_iterator(section.begin(), section.end(), row),
                          std::sregex_iterator()),
            16)
      << section;
  EXPECT_NE(r.out.find("\n  model                 none: Koren's law does not follow its points: "
                       "off by up to "),
            std::string::npos)
      << r.out;
  ProcessResult brief = kestrin({"--check", "--brief", "TRIODE2.TUB"});
  EXPECT_EQ(brief.out,
            "TRIODE2.TUB: 750 V low, 1250 V high, 1250 V maximum; amplification factor 5.3; "
            "plate dissipation 100 W; no warnings\n");
}

// A tube on file as the screens saved it, with what was typed for it (from
// --answers, so that the points are the file's own).
struct Tube {
  std::string name, family, path;
  double plate_voltage[2];
  double plate_current[kPoints], grid_voltage[2][kPoints], grid_current[2][kPoints];
};

std::vector<double> numbers(const std::string& line) {
  std::vector<double> out;
  std::istringstream items(line);
  for (std::string item; std::getline(items, item, ',');) out.push_back(std::stod(item));
  return out;
}

class SpiceInNgspice : public Spice {
 protected:
  void SetUp() override {
    if (ngspice_program().empty()) GTEST_SKIP() << "ngspice is not installed: not simulated";
  }
  std::optional<Tube> tube(const std::string& path, const std::string& family) {
    ProcessResult a = kestrin({"--answers", path});
    if (a.exit_status != 0) return std::nullopt;
    std::vector<std::string> lines;
    std::istringstream in(a.out);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    Tube t{lines[0], family, path, {}, {}, {}, {}};
    t.plate_voltage[0] = std::stod(lines[3]), t.plate_voltage[1] = std::stod(lines[4]);
    std::vector<double> ib = numbers(lines[10]);
    for (std::size_t j = 0; j < kPoints; ++j) {
      t.plate_current[j] = ib[j];
      for (std::size_t c = 0; c < 2; ++c) {
        t.grid_voltage[c][j] = numbers(lines[11 + c])[j];
        t.grid_current[c][j] = numbers(lines[13 + c])[j];
      }
    }
    return t;
  }
  // The fixtures and two clean tubes of each family from each generator
  // (one under an emulator, where every run of the program is slow).
  std::vector<Tube> tubes() {
    std::vector<Tube> out;
    for (const char* name : {"TRIODE1.TUB", "TRIODE2.TUB"})
      if (auto t = tube(fixture(name), "fixture")) out.push_back(*t);
    std::mt19937_64 random(20270105);
    int n = 0;
    for (TriodeFamily family : kTriodeFamilies)
      for (int i = 0; i < (emulation_slowdown() > 1 ? 1 : 2); ++i) {
        std::string k = "K" + std::to_string(++n), p = "P" + std::to_string(n);
        if (auto t = tube(saved(answers_of(draw_koren_triode(random, family).typed, k)),
                          std::string("Koren ") + family_name(family)))
          out.push_back(*t);
        if (auto t = tube(saved(answers_of(draw_power_law_triode(random, family).typed, p)),
                          std::string("power ") + family_name(family)))
          out.push_back(*t);
      }
    return out;
  }
  ProcessResult subcircuit(const Tube& t) {
    ProcessResult r = kestrin({"--spice", t.path});
    EXPECT_EQ(r.exit_status, 0) << t.name << ": " << r.err;
    return r;
  }
};

TEST_F(SpiceInNgspice, DrawsTheTypedPlateCurrentsAtTheTypedPoints) {
  for (const Tube& t : tubes()) {
    SCOPED_TRACE(t.name + " (" + t.family + ")");
    std::vector<HeldPoint> held;
    for (int c = 0; c < 2; ++c)
      for (int j = 0; j < kPoints; ++j) held.push_back({t.plate_voltage[c], t.grid_voltage[c][j]});
    ProcessResult model = subcircuit(t);
    HeldRun run = held_currents(model.out, t.name, held);
    ASSERT_EQ(run.run.exit_status, 0) << run.run.out << run.run.err;
    double sum = 0, worst = 0, largest = 0, grid_sum = 0, grid_worst = 0, grid_largest = 0;
    int grid_points = 0;
    for (int c = 0; c < 2; ++c)
      for (int j = 0; j < kPoints; ++j) {
        const HeldCurrents& got = run.currents[static_cast<std::size_t>(c * kPoints + j)];
        ASSERT_FALSE(std::isnan(got.plate) || std::isnan(got.grid)) << run.run.out;
        double error = std::fabs(got.plate - t.plate_current[j]);
        sum += error, worst = std::fmax(worst, error);
        largest = std::fmax(largest, t.plate_current[j]);
        if (t.grid_current[c][j] > 0) {
          double grid_error = std::fabs(got.grid - t.grid_current[c][j]);
          grid_sum += grid_error, grid_worst = std::fmax(grid_worst, grid_error);
          grid_largest = std::fmax(grid_largest, t.grid_current[c][j]);
          ++grid_points;
        }
      }
    double mean = sum / (2 * kPoints) / largest, worst_share = worst / largest;
    std::printf("%-8s %-34s plate current off by %.2f %% mean, %.2f %% worst", t.name.c_str(),
                t.family.c_str(), 100 * mean, 100 * worst_share);
    if (grid_points > 0)
      std::printf("; grid current at %2d points %.1f %% mean, %.1f %% worst", grid_points,
                  100 * grid_sum / grid_points / grid_largest, 100 * grid_worst / grid_largest);
    std::printf("\n");
    // Small-signal tubes read to 0.1 V: the chart alone costs up to 7 %.
    bool small = t.family.find("small-signal") != std::string::npos;
    EXPECT_LE(mean, small ? 0.03 : 0.02);
    EXPECT_LE(worst_share, small ? 0.08 : 0.05);
    // Fewer than three points fix no law: the model draws none, and says so.
    if (grid_points > 0 && grid_points < 3) {
      EXPECT_NE(model.err.find("gives no law of it: the model draws none"), std::string::npos)
          << model.err;
    }
    if (grid_points >= 3) {
      EXPECT_LE(grid_sum / grid_points, 0.1 * grid_largest);
      EXPECT_LE(grid_worst, 0.25 * grid_largest);
    }
  }
}

// A one-stage amplifier: a plate resistor of twice the model's rp, a cathode
// resistor bypassed by 1000 uF (self bias where the point's grid is
// negative, else a fixed bias on top), and a 1 kHz sine of 10 mV at the
// grid, biased to the fifth point at the low plate voltage. Its gain must be
// mu*Ra/(Ra + rp) with mu and rp of the model at the operating point ngspice
// finds.
TEST_F(SpiceInNgspice, OneStageAmplifierGivesTheGainOfTheModelsMuAndRp) {
  for (const Tube& t : tubes()) {
    if (t.family.rfind("power ", 0) == 0) continue;  // one generator is enough here
    SCOPED_TRACE(t.name + " (" + t.family + ")");
    FittedModel model = fit_tube_model(points_of(read_tube_file(read_file(t.path)).tube));
    ASSERT_TRUE(model.valid) << model.refusal;
    constexpr int kPoint = 4;
    double eb = t.plate_voltage[0], ib = t.plate_current[kPoint], eg = t.grid_voltage[0][kPoint];
    double ra = 2 * tube_model::koren_slopes(model.plate, eg, eb).plate_resistance();
    double rk = eg < 0 ? -eg / ib : 0.02 * eb / ib, bias = eg < 0 ? 0 : eg + ib * rk;
    std::ostringstream netlist;
    netlist.precision(12);
    netlist << "one stage\n"
            << subcircuit(t).out << "X1 p g k " << t.name << "\nVb b 0 " << eb + ib * (ra + rk)
            << "\nRa b p " << ra << "\nRk k 0 " << rk << "\nCk k 0 1000u\nVin g 0 DC " << bias
            << " SIN(" << bias << " 10m 1k)\n"
            << ".control\nset numdgt=15\nop\nprint v(p)\nprint v(g)\nprint v(k)\n"
            << "tran 2u 5m 0 2u\nmeas tran swing PP v(p) from=3m to=5m\nquit\n.endc\n.end\n";
    NgspiceRun run = run_ngspice(netlist.str());
    ASSERT_EQ(run.exit_status, 0) << run.out << run.err;
    ASSERT_TRUE(run.values.count("v(p)") && run.values.count("v(k)") && run.values.count("swing"))
        << run.out << run.err;
    double op_eb = run.values["v(p)"] - run.values["v(k)"];
    double op_eg = run.values["v(g)"] - run.values["v(k)"];
    tube_model::KorenSlopes at = tube_model::koren_slopes(model.plate, op_eg, op_eb);
    double expected = at.amplification() * ra / (ra + at.plate_resistance());
    double gain = run.values["swing"] / 0.02;
    std::printf("%-8s %-34s at %.1f V, %.2f V: gain %.3f, mu*Ra/(Ra+rp) %.3f\n", t.name.c_str(),
                t.family.c_str(), op_eb, op_eg, gain, expected);
    EXPECT_NEAR(gain / expected, 1, 0.05);
  }
}

}  // namespace
}  // namespace kestrin::testing
