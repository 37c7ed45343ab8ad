// SPDX-License-Identifier: MIT
// Koren's triode law, the plate current of a triode as a smooth function of
// its grid and plate voltages, with its partial derivatives and its inverse:
//
//   s  = sqrt(Kvb + Eb^2)
//   E1 = (Eb / Kp) * ln(1 + exp(Kp * (1/mu + Eg / s)))
//   Ib = E1^Ex / Kg1 * (1 + sgn E1)
//
// Well above cutoff E1 is Eb/mu + Eg (Eb much larger than sqrt Kvb), the
// three-halves-power law with the exponent Ex; Kp sets how softly the current
// dies away below it (the remote-cutoff tail), Kvb how the amplification
// factor falls at low plate voltage. Volts and amperes throughout.
#pragma once

namespace kestrin::tube_model {

struct KorenParameters {
  double mu;   // amplification factor
  double ex;   // exponent, 1.2 to 1.6 for most triodes
  double kg1;  // V^ex per A
  double kp;   // dimensionless
  double kvb;  // V^2
};

// Ib at (Eg, Eb); 0 at or below Eb = 0.
double koren_plate_current(const KorenParameters& law, double grid_voltage, double plate_voltage);

// The law's slopes at a point: gm = dIb/dEg, 1/rp = dIb/dEb, mu = gm * rp.
struct KorenSlopes {
  double plate_current;      // A
  double transconductance;   // A/V, gm
  double plate_conductance;  // A/V, 1 / rp
  double amplification() const { return transconductance / plate_conductance; }
  double plate_resistance() const { return 1 / plate_conductance; }
};
KorenSlopes koren_slopes(const KorenParameters& law, double grid_voltage, double plate_voltage);

// The grid voltage at which the law draws `plate_current` (> 0) at
// `plate_voltage` (> 0): the law solved for Eg, in closed form.
double koren_grid_voltage(const KorenParameters& law, double plate_current, double plate_voltage);

}  // namespace kestrin::tube_model
