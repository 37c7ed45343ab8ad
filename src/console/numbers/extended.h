// SPDX-License-Identifier: MIT
// The extended-precision type: a 64-bit significand, round to nearest even.
//
// Every extended-precision operation of the program goes through this seam.
// Extended is one of two backends with the same operations and the same
// results bit for bit: the x87 format natively where the compiler has it
// (x86), or the software backend everywhere else. The build chooses
// (KESTRIN_EXTENDED=auto|x87|soft); auto takes the x87 where the compiler's
// widest floating type has a 64-bit significand.
//
// Faults are found by explicit checks where the program needs them (a zero
// divisor, a value beyond the target format when stored), never by traps or
// floating-point flags, so they do not depend on the backend or the optimiser.
#pragma once

#include <cfloat>
#include <cmath>
#include <cstdint>

#include "console/errors/run_error.h"
#include "console/numbers/soft_extended.h"

#if defined(KESTRIN_EXTENDED_SOFT)
#define KESTRIN_EXTENDED_IS_X87 0
#elif defined(KESTRIN_EXTENDED_X87) || LDBL_MANT_DIG == 64
#define KESTRIN_EXTENDED_IS_X87 1
#else
#define KESTRIN_EXTENDED_IS_X87 0
#endif

#if KESTRIN_EXTENDED_IS_X87
#include "console/numbers/x87_extended.h"
#endif

namespace kestrin {

#if KESTRIN_EXTENDED_IS_X87
using Extended = X87Extended;
#else
using Extended = SoftExtended;
#endif

template <class T>
Extended to_extended(T x) {
  return Extended::from(x);
}

// Stores into a single or double field, as the arithmetic model does at every
// store. A value beyond the field's range after rounding (or a NaN) is the
// overflow fault, error 6.
template <class E>
float store_single(E x, CallSite site = CallSite::current()) {
  const float result = round_to_single(x);
  if (!std::isfinite(result)) raise_error(kOverflow, site);
  return result;
}
template <class E>
double store_double(E x, CallSite site = CallSite::current()) {
  const double result = round_to_double(x);
  if (!std::isfinite(result)) raise_error(kOverflow, site);
  return result;
}

// Division with the faults checked before the operation: 0/0 is an invalid
// operation (error 6, which outranks division by zero), x/0 is error 11.
template <class E>
E checked_divide(E a, E b, CallSite site = CallSite::current()) {
  if (is_zero(b)) raise_error(is_zero(a) ? kOverflow : kDivisionByZero, site);
  return a / b;
}

}  // namespace kestrin
