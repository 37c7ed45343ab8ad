// SPDX-License-Identifier: MIT
// How the warnings write the numbers they quote.
#pragma once

#include <string>

namespace kestrin {

// Numbers in warnings: at most `decimals` places, trailing zeros dropped, no
// exponent, no leading zero ("-.9", "187.6", ".0005").
std::string plain_number(double value, int decimals);
std::string volts(double v);            // a computed grid voltage, to 0.1 V
std::string amperes(double v);          // a computed grid current, to 0.0001 A
std::string single_text(double value);  // a typed single as the program prints it

}  // namespace kestrin
