// SPDX-License-Identifier: MIT
// Every threshold of the physics warnings, each with why it is that number.
// A clean tube read off a chart must never be warned about; a single typing
// slip (a decimal point moved, a sign, two digits swapped, a line in mA,
// two lines swapped) should be. The figures quoted were measured on clean
// triodes of five families drawn by two laws apart from the check
// (tests/app/tube_check/check_trust_test.cpp prints them).
#pragma once

#include "app/tube_model/koren_fit.h"

namespace kestrin::physics_limits {

// Koren's parameters are held to what triodes have: Kp from a power triode's
// long tail (tens) to a high-mu tube's short one (near 1000), Kvb to what
// gives mu its fall at low plate voltage. Two plate voltages pin them only
// weakly; unbounded, a fit runs off along them and bends the law to a slip.
inline const tube_model::KorenBounds kKorenBounds{{0.5, 1.0, 1e-3, 1, 1},
                                                  {1000, 2.5, 1e9, 1000, 20000}};

// A grid voltage left out is predicted by the better of Koren's law and the
// power law through the other points. Tubes of either law come within 0.7
// reading steps with all points fitted, and within about 2.7 left out (the
// lowest current, carried beyond the others); 3 steps leaves none of them
// warned about, while a slip of three steps or more is caught.
constexpr double kReadingSteps = 3;
// The first and last points left out are predicted beyond the others, where
// a law carried from them strays further: tubes of the power law with a
// remote-cutoff tail, read with a hand's scatter, reach 3.6 steps there.
constexpr double kCarriedReadingSteps = 4;
// Where the law fits the other points less well, the tolerance follows
// their scatter: this many times its root mean square, in reading steps. A
// real tube departs from a law smoothly over all its points; a slip stands
// alone, tens of times off.
constexpr double kScatterTimes = 6;

// At most this many of the sixteen grid voltages are set aside as slips;
// more than that and the law itself does not hold for the tube, so it
// judges nothing (a single slip sets aside one, or two for a plate current).
constexpr int kMostSlips = 3;

// The typed mu against the one Koren's law takes from the grid voltages: a
// slip of the decimal point is a factor of ten; a tube's nominal mu lies
// within a few per cent. 2.5 lies between, closer to the tube, because a
// plate voltage typed a tenth off moves the implied mu by only 2 to 4 times.
constexpr double kMuFactor = 2.5;
// The same more finely: the law fitted with the typed mu held must miss the
// points by no more than this many reading steps on average, or by no more
// than 1.3 times as much as with mu free (a plate voltage typed a tenth off
// bends the free law too: 1.5 steps, and 2.2 with mu held). A nominal mu typed 3 % off the law's
// misses them by up to 1.2 steps, or 3 where a low-mu tube's Eb / mu runs to
// hundreds of volts; 15 % off, five times that.
constexpr double kHeldMuSteps = 1.5;
constexpr double kHeldMuWorse = 1.3;
// And a typed mu within a tenth of the one the law takes from the points is
// never called wrong: the points of a low-mu power triode read to a volt
// fix it to a few per cent, and its data sheet gives the nominal value.
constexpr double kMuShare = 0.1;
// Both only where the law follows the tube, within this many reading steps
// on average over all its points (clean tubes of either law: within 0.7; a
// plate voltage typed a tenth off: 1.5); the worked example's points follow
// no law closely (3.7: its mu runs from 91 to 250 point by point) and are
// held to the factor alone.
constexpr double kLawHolds = 2.5;

// The maximum plate voltage is a rating; data sheets draw their curves in
// the upper part of it, not below a third of it (the worked example: at
// three quarters). A decimal point moved makes it ten times.
constexpr double kMaximumPlateVoltageFactor = 3;

// Two grid-voltage lines are swapped, rather than one point mistyped, when
// the one at the high plate voltage lies above at this many of the points.
constexpr int kSwappedPoints = 6;

// Grid currents at the two plate voltages, at the same plate current: the
// higher draws less. Swapped lines lie above wherever either line draws
// current, at two points at least (one slip puts one point there); within
// the rounding of both and a tenth more, they may look equal.
constexpr int kSwappedGridCurrentPoints = 2;
constexpr double kGridCurrentOrderShare = 0.1;

// The current-division law Ig = c Ib ((Eg - E0) / Eb)^b through the other
// grid currents of a line (beside it a smooth share, ln(Ig / Ib) quadratic
// in Eg, whichever is nearer): it takes four to fit its three parameters
// with one to spare. A real tube's share bends away from a power of Eg / Eb
// (it saturates near the top): 10 % in ln Ig is its misfit between the
// points, and a point is a slip only beyond 1.6 times the law, 1.8 where the
// law is carried beyond the others to the last current drawn, 3.5 to the
// first, near the onset (the generators' tubes reach 1.4, 1.5 and 2.6); a
// decimal point is ten times, two digits swapped 20 % and more of the
// larger ones.
constexpr int kLeastGridCurrentPoints = 5;
constexpr double kGridCurrentLawShare = 0.1;
constexpr double kGridCurrentFactor = 1.6;
constexpr double kGridCurrentCarriedFactor = 1.45;
constexpr double kGridCurrentOnsetFactor = 3.5;
// The least a chart shows: a value at or below it may stand for anything
// below, so it is not held to the law from above, nor does it shape it.
constexpr double kLeastGridCurrent = 0.0006;  // A
// The onset lies near zero grid voltage: the contact potential moves it by
// a volt either way.
constexpr double kLowestOnset = -1.5, kHighestOnset = 1.5;  // V
// Grid currents rise with the grid voltage, and rounding never turns a rise
// into a fall; 2 % allows for a hand that reads a flat stretch unevenly.
constexpr double kGridCurrentFall = 0.02;

}  // namespace kestrin::physics_limits
