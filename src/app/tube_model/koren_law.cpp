// SPDX-License-Identifier: MIT
#include "app/tube_model/koren_law.h"

#include <cmath>

namespace kestrin::tube_model {
namespace {

// ln(1 + e^x) and its derivative, without overflow for large x.
double softplus(double x) {
  // Above 30 the e^x is factored out, leaving x + ln(1 + e^-x), so exp only sees a negative
  // argument.
  return x > 30 ? x + std::log1p(std::exp(-x)) : std::log1p(std::exp(x));
}
double logistic(double x) {
  // Both forms are equal; choosing by sign keeps exp at or below 1, which avoids infinity over
  // infinity.
  return x >= 0 ? 1 / (1 + std::exp(-x)) : std::exp(x) / (1 + std::exp(x));
}
// ln(e^y - 1), the inverse of softplus, for y > 0.
double inverse_softplus(double y) {
  // expm1 keeps the digits that e^y - 1 would lose for small y, deep in the cutoff tail.
  return y > 30 ? y + std::log1p(-std::exp(-y)) : std::log(std::expm1(y));
}

}  // namespace

double koren_plate_current(const KorenParameters& law, double grid_voltage, double plate_voltage) {
  const KorenParameters& k = law;
  const double eg = grid_voltage;
  const double eb = plate_voltage;
  if (!(eb > 0)) return 0;
  double s = std::sqrt(k.kvb + eb * eb);
  double e1 = eb / k.kp * softplus(k.kp * (1 / k.mu + eg / s));
  // Far below cutoff softplus underflows to 0 and so does the current. The 2 is 1 + sgn E1 for
  // positive E1.
  return e1 > 0 ? 2 * std::pow(e1, k.ex) / k.kg1 : 0;
}

KorenSlopes koren_slopes(const KorenParameters& law, double grid_voltage, double plate_voltage) {
  const KorenParameters& k = law;
  const double eg = grid_voltage;
  const double eb = plate_voltage;
  if (!(eb > 0)) return {0, 0, 0};
  double s = std::sqrt(k.kvb + eb * eb);
  double x = k.kp * (1 / k.mu + eg / s);
  double e1 = eb / k.kp * softplus(x);
  if (!(e1 > 0)) return {0, 0, 0};
  double sigma = logistic(x);
  double de1_deg = eb * sigma / s;
  // Product rule: the first term comes from the factor Eb, the second from Eb inside s, where
  // ds/dEb = Eb / s.
  double de1_deb = softplus(x) / k.kp - eb * eb * eg * sigma / (s * s * s);
  double dib_de1 = 2 * k.ex * std::pow(e1, k.ex - 1) / k.kg1;
  return {2 * std::pow(e1, k.ex) / k.kg1, dib_de1 * de1_deg, dib_de1 * de1_deb};
}

double koren_grid_voltage(const KorenParameters& law, double plate_current, double plate_voltage) {
  const KorenParameters& k = law;
  const double ib = plate_current;
  const double eb = plate_voltage;
  double s = std::sqrt(k.kvb + eb * eb);
  // Undoes Ib = 2 * E1^Ex / Kg1; the next step undoes the softplus and then solves for Eg.
  double e1 = std::pow(ib * k.kg1 / 2, 1 / k.ex);
  return s * (inverse_softplus(k.kp * e1 / eb) / k.kp - 1 / k.mu);
}

}  // namespace kestrin::tube_model
