// SPDX-License-Identifier: MIT
#include "app/tube_check/warning_numbers.h"

#include <cmath>
#include <cstdio>

#include "console/numbers/number_text.h"

namespace kestrin {

std::string plain_number(double value, int decimals) {
  if (!std::isfinite(value)) return value > 0 ? "infinity" : value < 0 ? "-infinity" : "nan";
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  std::string s = text;
  if (s.find('.') != std::string::npos) {
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
  }
  // (Assigned as a char: GCC 12 with the sanitizers misreads an assignment
  // from a literal here as an overlapping copy, -Wrestrict.)
  if (s == "-0") s.assign(1, '0');
  if (s.rfind("0.", 0) == 0) s.erase(0, 1);
  if (s.rfind("-0.", 0) == 0) s.erase(1, 1);
  return s;
}

std::string volts(double v) {
  return plain_number(v, 1) + " V";
}
std::string amperes(double v) {
  return plain_number(v, 4) + " A";
}
std::string single_text(double value) {
  return std::string(record_number_text(number_text(value, NumberKind::single_precision)));
}

}  // namespace kestrin
