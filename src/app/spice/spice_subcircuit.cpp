// SPDX-License-Identifier: MIT
#include "app/spice/spice_subcircuit.h"

#include <charconv>
#include <cmath>

namespace kestrin {
namespace {

// The shortest text that reads back as the same double: the simulator gets
// the fitted numbers exactly.
template <class Number>
std::string number(Number v) {
  char text[32];
  auto end = std::to_chars(text, text + sizeof text, v).ptr;
  return std::string(text, end);
}

// A number inside an expression: a negative one in parentheses, so that no
// two signs meet ("V(g,k)--5").
std::string operand(double v) {
  std::string text = number(v);
  if (v < 0) text.insert(0, 1, '(').push_back(')');
  return text;
}

// base**power for base > 0, 0 below, with a finite slope everywhere. The
// base is held at kLeastBase or above, so the simulator's chain rule never
// meets power*0**(power-1) (endless for a power below 1, and a NaN times the
// slope 0 of max). It is written as kLeastBase**power*((base/d)**power-1)
// with d the same text as the floor: at and below the floor base/d is 1
// exactly and so is its power, and the value is exactly 0 in any simulator.
constexpr double kLeastBase = 1e-12;
std::string guarded_power(const std::string& base, double power) {
  std::string floor = number(kLeastBase);
  return operand(std::pow(kLeastBase, power)) + "*(pow(max(" + base + "," + floor + ")/" + floor +
         "," + operand(power) + ")-1)";
}

// Comments stay printable ASCII whatever the file's name or the tube's
// bytes hold: a line end there would end the comment and start a card.
std::string comment_text(const std::string& text) {
  std::string out;
  for (char c : text) out += c >= 0x20 && c < 0x7F ? c : '?';
  return out;
}

// Significant digits enough for a person; the cards hold the exact numbers.
std::string figure(double v, int digits = 3) {
  char text[32];
  auto end = std::to_chars(text, text + sizeof text, v, std::chars_format::general, digits).ptr;
  return std::string(text, end);
}

std::string share(double error, double largest) {
  return largest > 0 ? figure(100 * error / largest) + " %" : "-";
}

std::string comment_block(const SpiceModel& m, const std::string& name) {
  std::string out;
  out += "* " + name + ": triode model of " + comment_text(m.source) + ", fitted by Kestrin\n";
  out += "* pins: plate grid cathode\n";
  out +=
      "* plate current, Koren's law, fitted to " + std::to_string(m.points_fitted) + " points:\n";
  out += "*   mu " + figure(m.mu, 6) + ", Ex " + figure(m.ex, 6) + ", Kg1 " + figure(m.kg1, 6) +
         ", Kp " + figure(m.kp, 6) + ", Kvb " + figure(m.kvb, 6) + "\n";
  out +=
      "*   E1 = Eb/Kp*ln(1+exp(Kp*(1/mu+Eg/sqrt(Kvb+Eb*Eb)))), Ib = 2*E1**Ex/Kg1 (0 for E1 <= 0)\n";
  out += "*   fit error: mean " + figure(m.mean_error) + " A, worst " + figure(m.worst_error) +
         " A (" + share(m.mean_error, m.largest_current) + ", " +
         share(m.worst_error, m.largest_current) + " of the largest plate current, " +
         figure(m.largest_current) + " A)\n";
  if (m.grid_current) {
    out += "* grid current, fitted to " + std::to_string(m.grid_points_fitted) + " points:\n";
    out += "*   Ig = c*Ib*((Eg-onset)/Eb)**b above the onset, 0 below: c " +
           figure(m.grid_scale, 6) + ", b " + figure(m.grid_power, 6) + ", onset " +
           figure(m.grid_onset, 6) + " V\n";
    out += "*   fit error: mean " + figure(m.grid_mean_error) + " A, worst " +
           figure(m.grid_worst_error) + " A\n";
  } else if (m.grid_points_fitted > 0) {
    out += "* grid current: typed at " + std::to_string(m.grid_points_fitted) +
           " points, which give no law of it; none drawn\n";
  } else {
    out += "* grid current: none typed, none drawn\n";
  }
  return out;
}

std::string capacitor(const char* card, const char* nodes, float picofarads, const char* what) {
  if (picofarads > 0 && std::isfinite(picofarads))
    return std::string(card) + " " + nodes + " " + number(picofarads) + "p\n";
  return "* no " + std::string(what) + " capacitance: the file gives " + number(picofarads) +
         " pF\n";
}

}  // namespace

std::string spice_subcircuit_name(const std::string& tube_name) {
  if (tube_name.empty()) return "TUBE";
  std::string out;
  for (char c : tube_name) {
    bool kept = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    out += kept ? c : '_';
  }
  return out;
}

std::string spice_subcircuit(const SpiceModel& m) {
  const std::string name = spice_subcircuit_name(m.tube_name);
  std::string out = comment_block(m, name);
  out += ".SUBCKT " + name + " p g k\n";
  // x: the argument of exp. Beyond 30, ln(1+exp(x)) is x to 1E-13, so exp
  // never sees more than 30 and the value and its slope run on unbroken.
  out += "Bx x k V = " + operand(m.kp) + "*(" + operand(1 / m.mu) + "+V(g,k)/sqrt(" +
         operand(m.kvb) + "+V(p,k)*V(p,k)))\n";
  // e1 takes the sign of Eb: a negative plate draws nothing.
  out += "Be e1 k V = V(p,k)/" + operand(m.kp) + "*(ln(1+exp(min(V(x,k),30)))+max(V(x,k)-30,0))\n";
  out += "Bi ib k V = " + operand(2 / m.kg1) + "*" + guarded_power("V(e1,k)", m.ex) + "\n";
  out += "Bp p k I = V(ib,k)\n";
  if (m.grid_current) {
    // Eb as sqrt(Eb*Eb+1): the same above a few volts, never 0.
    out += "Bg g k I = " + operand(m.grid_scale) + "*V(ib,k)*" +
           guarded_power("(V(g,k)-" + operand(m.grid_onset) + ")/sqrt(V(p,k)*V(p,k)+1)",
                         m.grid_power) +
           "\n";
  }
  out += capacitor("Cgk", "g k", m.cathode_grid_capacitance, "cathode-grid");
  out += capacitor("Cgp", "g p", m.plate_grid_capacitance, "plate-grid");
  out += ".ENDS " + name + "\n";
  return out;
}

}  // namespace kestrin
