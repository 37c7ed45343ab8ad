// SPDX-License-Identifier: MIT
// The software backend against MPFR set up as the x87 extended format: 64
// bits, exponents -16444..16384 and subnormals after each operation; the
// stores as 24 bits with -148..128 and 53 bits with -1073..1024. The result
// bit for bit (a NaN only as a NaN) and the invalid, division-by-zero and
// overflow flags. This is the proof where there is no x87 to compare with.
#include <gtest/gtest.h>
#include <mpfr.h>

#include <bit>
#include <chrono>
#include <cstdio>
#include <string>

#include "console/numbers/soft_extended.h"
#include "differential/extended_operands.h"
#include "differential/tally.h"
#include "support/random_count.h"

namespace kestrin {
namespace {

using testing::ExtendedOperands;

// Random operands go to the software operation as they are and to MPFR through set_extended;
// settle brings the MPFR result into the format, and get_extended packs it again so that same can
// compare the two. The exponent range and the flags are global MPFR state, not part of a number,
// so a test sets its range before it converts operands, and flags are cleared after that
// conversion and read before the result is packed. Tally counts the cases and reports the
// differences when it goes out of scope.
struct Range {
  mpfr_exp_t min, max;
};
// MPFR takes a significand in [0.5, 1), so its exponents are one above the usual ones. The least
// subnormal 2^-16445 is 0.5 * 2^-16444, which gives the minimum here; the single 2^-149 and the
// double 2^-1074 give -148 and -1073 in the same way.
constexpr Range kExtendedRange{-16444, 16384};
constexpr Range kSingleRange{-148, 128};
constexpr Range kDoubleRange{-1073, 1024};

void use_range(Range r) {
  mpfr_set_emin(r.min);
  mpfr_set_emax(r.max);
}

// An MPFR number of the given precision, freed at the end of its scope.
class Number {
 public:
  explicit Number(mpfr_prec_t precision = 64) { mpfr_init2(value_, precision); }
  ~Number() { mpfr_clear(value_); }
  // A copy would share the limbs of value_ and clear them twice.
  Number(const Number&) = delete;
  Number& operator=(const Number&) = delete;
  mpfr_ptr get() { return value_; }

 private:
  mpfr_t value_;
};

// Ends an operation as the format does: to its range, then its subnormals.
void settle(mpfr_ptr x, int ternary) {
  // The ternary value tells on which side of the exact result x was rounded, and the second
  // rounding needs it. Take 3.5 units of the least subnormal less a trifle: the first rounding
  // gives 3.5 with a positive ternary, so mpfr_subnormalize goes down to 3, where a plain tie to
  // even would give 4. The range check comes first because it can change both x and the ternary.
  ternary = mpfr_check_range(x, ternary, MPFR_RNDN);
  mpfr_subnormalize(x, ternary, MPFR_RNDN);
}

unsigned faults_from_flags() {
  // Underflow and inexact results are left out of the comparison.
  return (mpfr_nanflag_p() ? kFaultInvalid : 0u) | (mpfr_divby0_p() ? kFaultDivisionByZero : 0u) |
         (mpfr_overflow_p() ? kFaultOverflow : 0u);
}

// 64-bit integers in 32-bit halves: unsigned long may have 32 bits.
void set_uint64(mpfr_ptr r, std::uint64_t n) {
  // Each step is exact as long as r has at least 64 bits of precision, as a default Number does.
  mpfr_set_ui(r, static_cast<unsigned long>(n >> 32), MPFR_RNDN);
  mpfr_mul_2ui(r, r, 32, MPFR_RNDN);
  mpfr_add_ui(r, r, static_cast<unsigned long>(n & 0xFFFFFFFFu), MPFR_RNDN);
}

void set_extended(mpfr_ptr r, SoftExtended x) {
  const bool negative = soft::sign_of(x);
  // Zero is set apart to keep its sign: the general path starts from an unsigned integer.
  if (x.significand == 0 && soft::exponent_of(x) == 0) {
    mpfr_set_zero(r, negative ? -1 : 1);
    return;
  }
  // A subnormal has exponent field 0 but the scale of field 1, without the leading bit.
  const int exponent = soft::exponent_of(x) == 0 ? 1 : soft::exponent_of(x);
  set_uint64(r, x.significand);
  // The significand is an integer with its leading bit at 63, hence the 63. For 1.0 it is 2^63
  // with the exponent equal to the bias, so the scale is 2^-63 and the product 1.
  mpfr_mul_2si(r, r, exponent - soft::kBias - 63, MPFR_RNDN);
  if (negative) mpfr_neg(r, r, MPFR_RNDN);
}

// Expects 0 <= m < 2^64; higher bits would be lost. The low half is masked because mpz_get_ui
// gives 64 bits where unsigned long has them, and these would run into the high half.
std::uint64_t uint64_of(const mpz_t m) {
  mpz_t high;
  mpz_init(high);
  mpz_tdiv_q_2exp(high, m, 32);
  const std::uint64_t result = std::uint64_t{mpz_get_ui(high)} << 32 |
                               (mpz_get_ui(m) & 0xFFFFFFFFu);  // mpz_get_ui: the low limb
  mpz_clear(high);
  return result;
}

SoftExtended get_extended(mpfr_ptr r) {
  // Any NaN would do here, since same() does not look at its bits.
  if (mpfr_nan_p(r)) return soft::pack(true, soft::kMaxExponent, 0xC000000000000000u);
  const bool negative = mpfr_signbit(r) != 0;
  if (mpfr_inf_p(r)) return soft::pack(negative, soft::kMaxExponent, soft::kLeadingBit);
  if (mpfr_zero_p(r)) return soft::pack(negative, 0, 0);
  mpz_t m;
  mpz_init(m);
  const long e = mpfr_get_z_2exp(m, r);  // r = m * 2^e
  // The sign is already in `negative`, and the significand is stored as a magnitude.
  mpz_abs(m, m);
  const int length = static_cast<int>(mpz_sizeinbase(m, 2));
  // Moves the leading bit to bit 63. Zero was returned above, so length is at least 1 and the
  // shift at most 63.
  std::uint64_t significand = uint64_of(m) << (64 - length);
  mpz_clear(m);
  const long biased = e + length - 1 + soft::kBias;
  // Below the normal range the significand moves right until its scale is that of field 1. For
  // 2^-16445, m is 2^63 and e is -16508, so biased is -62 and the shift by 63 leaves 1. A settled
  // number has no set bits to lose here.
  if (biased <= 0) return soft::pack(negative, 0, significand >> (1 - biased));
  return soft::pack(negative, static_cast<int>(biased), significand);
}

std::string show(SoftExtended x) {
  char text[40];
  std::snprintf(text, sizeof text, "%04X:%016llX", x.sign_exponent,
                static_cast<unsigned long long>(x.significand));
  return text;
}

bool same(SoftExtended a, SoftExtended b) {
  // b is the reference. If only a is a NaN, the field comparison below fails as it should; that
  // comparison also tells +0 from -0.
  if (soft::is_nan(b)) return soft::is_nan(a);
  return a.significand == b.significand && a.sign_exponent == b.sign_exponent;
}

// Each operation's cases against MPFR.
struct MpfrTally : testing::Tally {
  explicit MpfrTally(const char* name) : testing::Tally(name, "MPFR") {}
};

const std::int64_t kCases = testing::random_count(1'000'000);

using Binary = SoftExtended (*)(SoftExtended, SoftExtended, unsigned&);
using MpfrBinary = int (*)(mpfr_ptr, mpfr_srcptr, mpfr_srcptr, mpfr_rnd_t);

void check_binary(const char* name, Binary soft_operation, MpfrBinary mpfr_operation, char op,
                  std::uint64_t seed) {
  ExtendedOperands g(seed);
  MpfrTally tally(name);
  Number x, y, z;
  use_range(kExtendedRange);
  for (std::int64_t i = 0; i < kCases; ++i) {
    // The operator picks the operand generator as well as labelling the message.
    const auto [a, b] = op == '*'   ? g.product_operands()
                        : op == '/' ? g.quotient_operands()
                                    : g.sum_operands();
    unsigned soft_faults = 0;
    const SoftExtended soft = soft_operation(a, b, soft_faults);
    set_extended(x.get(), a);
    set_extended(y.get(), b);
    // Cleared after the operands are converted, so that the flags tell of the operation alone.
    mpfr_clear_flags();
    settle(z.get(), mpfr_operation(z.get(), x.get(), y.get(), MPFR_RNDN));
    const unsigned mpfr_faults = faults_from_flags();
    const SoftExtended reference = get_extended(z.get());
    tally.check(same(soft, reference) && soft_faults == mpfr_faults,
                show(a) + " " + op + " " + show(b) + ": soft " + show(soft) + " faults " +
                    std::to_string(soft_faults) + ", MPFR " + show(reference) + " faults " +
                    std::to_string(mpfr_faults));
  }
}

TEST(SoftExtendedMpfr, Add) {
  check_binary("add", soft::add, mpfr_add, '+', 11);
}
TEST(SoftExtendedMpfr, Subtract) {
  check_binary("subtract", soft::subtract, mpfr_sub, '-', 12);
}
TEST(SoftExtendedMpfr, Multiply) {
  check_binary("multiply", soft::multiply, mpfr_mul, '*', 13);
}
TEST(SoftExtendedMpfr, Divide) {
  check_binary("divide", soft::divide, mpfr_div, '/', 14);
}

TEST(SoftExtendedMpfr, FloorAndCompare) {
  ExtendedOperands g(15);
  MpfrTally floor("floor"), compare("compare");
  Number x, y;
  use_range(kExtendedRange);
  for (std::int64_t i = 0; i < kCases; ++i) {
    const SoftExtended a = g.floor_operand();
    set_extended(x.get(), a);
    // The floor needs no settle: it is an integer that fits 64 bits, since a 64-bit value with a
    // fraction has fewer than 64 integer bits.
    mpfr_floor(y.get(), x.get());
    floor.check(same(soft::floor(a), get_extended(y.get())), "floor " + show(a));

    auto [b, c] = g.sum_operands();
    // Equal pairs make sure that the equivalent result is tried too.
    if (g.chance(10)) c = b;
    set_extended(x.get(), b);
    set_extended(y.get(), c);
    const int sign = mpfr_cmp(x.get(), y.get());
    const std::partial_ordering want = sign < 0    ? std::partial_ordering::less
                                       : sign == 0 ? std::partial_ordering::equivalent
                                                   : std::partial_ordering::greater;
    compare.check(soft::compare(b, c) == want, show(b) + " <=> " + show(c));
  }
}

TEST(SoftExtendedMpfr, StoreToSingleAndDouble) {
  ExtendedOperands g(16);
  MpfrTally single("round to single"), twice("round to double");
  Number x, s(24), d(53);
  for (std::int64_t i = 0; i < kCases; ++i) {
    const SoftExtended a = g.store_operand(true);
    unsigned soft_faults = 0;
    const float soft = soft::to_single(a, soft_faults);
    // The range must be wide again before x is set: the last round left the double range, which
    // cannot hold every extended value.
    use_range(kExtendedRange);
    set_extended(x.get(), a);
    use_range(kSingleRange);
    mpfr_clear_flags();
    // x may lie outside the narrow range now in force. mpfr_set rounds it to 24 bits, and settle
    // then turns an exponent out of range into an overflow or underflow.
    settle(s.get(), mpfr_set(s.get(), x.get(), MPFR_RNDN));
    unsigned mpfr_faults = faults_from_flags();
    // s is already a single value, so this conversion rounds nothing; the bit comparison below
    // also checks the sign of a zero.
    const float reference = mpfr_get_flt(s.get(), MPFR_RNDN);
    single.check(std::bit_cast<std::uint32_t>(soft) == std::bit_cast<std::uint32_t>(reference) &&
                     soft_faults == mpfr_faults,
                 "single " + show(a));

    const SoftExtended b = g.store_operand(false);
    soft_faults = 0;
    const double soft_double = soft::to_double(b, soft_faults);
    use_range(kExtendedRange);
    set_extended(x.get(), b);
    use_range(kDoubleRange);
    mpfr_clear_flags();
    settle(d.get(), mpfr_set(d.get(), x.get(), MPFR_RNDN));
    mpfr_faults = faults_from_flags();
    const double reference_double = mpfr_get_d(d.get(), MPFR_RNDN);
    twice.check(std::bit_cast<std::uint64_t>(soft_double) ==
                        std::bit_cast<std::uint64_t>(reference_double) &&
                    soft_faults == mpfr_faults,
                "double " + show(b));
  }
  // The range outlives the test, so the narrow one is not left behind.
  use_range(kExtendedRange);
}

TEST(SoftExtendedMpfr, ExactConversions) {
  ExtendedOperands g(17);
  MpfrTally from_float("from float"), from_double("from double"), from_int64("from int64"),
      from_uint64("from uint64");
  Number x;
  use_range(kExtendedRange);
  for (std::int64_t i = 0; i < kCases; ++i) {
    const float f = g.single();
    mpfr_set_flt(x.get(), f, MPFR_RNDN);
    from_float.check(same(soft::from_float(f), get_extended(x.get())), std::to_string(f));
    const double v = g.double_value();
    mpfr_set_d(x.get(), v, MPFR_RNDN);
    from_double.check(same(soft::from_double(v), get_extended(x.get())), std::to_string(v));
    const std::int64_t n = g.int64();
    // Negating as unsigned also works for the least int64: 0 - 2^63 wraps to 2^63, where negating
    // n itself would overflow.
    set_uint64(x.get(), n < 0 ? 0 - static_cast<std::uint64_t>(n) : static_cast<std::uint64_t>(n));
    if (n < 0) mpfr_neg(x.get(), x.get(), MPFR_RNDN);
    from_int64.check(same(soft::from_int64(n), get_extended(x.get())), std::to_string(n));
    const std::uint64_t u = g.uint64();
    set_uint64(x.get(), u);
    from_uint64.check(same(soft::from_uint64(u), get_extended(x.get())), std::to_string(u));
  }
}

}  // namespace
}  // namespace kestrin
