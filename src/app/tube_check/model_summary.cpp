// SPDX-License-Identifier: MIT
#include "app/tube_check/model_summary.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <vector>

namespace kestrin {
namespace {

// `digits` significant digits, plain: a model's figures are not the table's.
std::string figure(double v, int digits = 3) {
  // NaN and infinity become a dash, so a figure that does not exist still fills its place in the
  // text.
  if (!std::isfinite(v)) return "-";
  char text[32];
  // The general format drops trailing zeros and turns to an exponent once the value outgrows its
  // digits: 1234 at three digits comes out as 1.23e+03. At most six digits are asked for in this
  // file, so 32 characters are ample.
  auto end = std::to_chars(text, text + sizeof text, v, std::chars_format::general, digits).ptr;
  return std::string(text, end);
}

std::string percent(double part, double whole) {
  // Written as a negation so that a NaN whole gives the dash too, as zero and negative ones do.
  if (!(whole > 0)) return "-";
  std::string text = figure(100 * part / whole, 2);
  return text.append(" %");
}

// Right-aligned columns, two blanks apart.
std::string columns(const std::vector<std::vector<std::string>>& rows) {
  // The first row sets the number of columns: there must be one, and no later row may be longer,
  // or width is indexed past its end.
  std::vector<std::size_t> width(rows.front().size(), 0);
  for (const auto& row : rows)
    for (std::size_t c = 0; c < row.size(); ++c) width[c] = std::max(width[c], row[c].size());
  std::string out;
  for (const auto& row : rows) {
    std::string line = " ";
    // Each width is at least the size of every cell in its column, so the unsigned subtraction
    // cannot wrap.
    for (std::size_t c = 0; c < row.size(); ++c)
      line += std::string(width[c] + 2 - row[c].size(), ' ') + row[c];
    out += line + "\n";
  }
  return out;
}

}  // namespace

std::string model_summary(const FittedModel& m) {
  if (!m.valid) return "  model                 none: " + m.refusal + "\n";
  const tube_model::KorenParameters& k = m.plate;
  std::string out;
  out += "  model                 Koren's law fitted to the " + std::to_string(m.points_fitted) +
         " points with plate current\n";
  out += "  parameters            mu " + figure(k.mu, 4) + ", Ex " + figure(k.ex, 4) + ", Kg1 " +
         figure(k.kg1, 4) + ", Kp " + figure(k.kp, 4) + ", Kvb " + figure(k.kvb, 4) + "\n";
  out += "  plate current off by  " + figure(m.mean_error) + " A mean, " + figure(m.worst_error) +
         " A worst (" + percent(m.mean_error, m.largest_current) + ", " +
         percent(m.worst_error, m.largest_current) + " of " + figure(m.largest_current) + " A)\n";
  // Without a grid law the reason is printed if some points have grid current; with no such points
  // the summary leaves grid current out.
  if (m.grid_law) {
    out += "  grid current          Ig = c*Ib*((Eg-onset)/Eb)^b above the onset, 0 below\n";
    out += "  its parameters        c " + figure(m.grid.share, 4) + ", b " +
           figure(m.grid.exponent, 4) + ", onset " + figure(m.grid.onset, 4) + " V\n";
    out += "  grid current off by   " + figure(m.grid_mean_error) + " A mean, " +
           figure(m.grid_worst_error) + " A worst at " + std::to_string(m.grid_points) +
           " points\n";
  } else if (m.grid_points > 0) {
    out += "  grid current          no law: " + std::to_string(m.grid_points) +
           (m.grid_points == 1 ? " point has" : " points have") +
           " grid current, too few or falling\n";
  }
  const TubePoints& t = m.typed;
  std::vector<std::vector<std::string>> rows = {
      {"point", "Eb (V)", "Ib (A)", "model Ib (A)", "gm (mA/V)", "rp (kohm)", "mu"}};
  // All points at the first plate voltage, then all at the second, so the point numbers start
  // again at 1 and the typed plate currents repeat.
  for (int c = 0; c < 2; ++c)
    for (int j = 0; j < kPoints; ++j) {
      const ModelPoint& p = m.at[c][j];
      // Cells must keep the header's order. The slopes are scaled to its units: 0.002 A/V prints
      // as 2 mA/V, 50000 ohms as 50 kohm.
      rows.push_back({std::to_string(j + 1), figure(t.plate_voltage[c], 6),
                      figure(t.plate_current[j], 4), figure(p.plate_current, 4),
                      figure(1e3 * p.transconductance), figure(p.plate_resistance / 1e3),
                      figure(p.amplification)});
    }
  out += '\n';
  out += columns(rows);
  out += "  the model's plate current at each point's typed grid voltage, and its slopes\n";
  return out;
}

}  // namespace kestrin
