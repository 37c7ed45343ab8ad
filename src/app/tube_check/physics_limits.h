// SPDX-License-Identifier: MIT
// Every threshold of the physics warnings, each with why it is that number.
// A clean tube read off a chart must never be warned about; a single typing
// slip (a decimal point moved, a sign, two digits swapped, a line in mA,
// two lines swapped) should be.
#pragma once

namespace kestrin::physics_limits {

// Grid voltages are read off a chart to half a volt below 20 V and to a volt
// above; rounding leaves up to half of that, and the point may sit on the
// other side of the law as well: 0.6 V and 1.1 V are what a careful reading
// can be off, and nothing a slip leaves behind is smaller than that.
constexpr double kGridVoltageTolerance = 0.6;       // V, where |Eg| < 20 V
constexpr double kGridVoltageToleranceLarge = 1.1;  // V, above
constexpr double kLargeGridVoltage = 20;            // V

// Plate currents are read to three significant digits, up to 0.5 % off;
// through the law (Eg + Eb/mu grows with Ib^(2/3)) that moves the grid
// voltage by a third of a percent of Eg + Eb/mu. Doubled, and doubled again
// for the chart's own line width.
constexpr double kPlateCurrentShare = 0.013;

// A real tube departs from the law smoothly over all its points (the worked
// example's mu runs from 91 to 250); a slip stands alone. A point is only a
// slip when it is also this many times the mean fit error of the others:
// the worked example's worst point, judged by the others, is between 5 and
// 5.5 times off; a slip of the kinds tested is mostly tens of times off.
constexpr double kSpread = 6;

// At most this many of the sixteen grid voltages are set aside as slips;
// more than that and the law itself does not hold for the tube, so it
// judges nothing (a single slip sets aside one, or two for a plate current).
constexpr int kMostSlips = 3;
// The same for the eight grid currents of one plate voltage: the worked
// example's shares fall and rise again, and would give two.
constexpr int kMostGridCurrentSlips = 1;

// The typed mu against the one the grid voltages imply: a slip of the
// decimal point is a factor of ten; a tube that departs from the law stays
// within a factor of two of its mean mu. 2.5 lies between, closer to the
// tube, because a plate voltage typed a tenth off moves the implied mu by
// only 2 to 4 times.
constexpr double kMuFactor = 2.5;
// The same more finely: the law fitted with the typed mu held must miss the
// points by no more than their tolerance on average (a clean tube: a
// quarter of it), or by no more than half as much again as with mu free
// (the worked example, which departs from the law: 1.2 times).
constexpr double kHeldMuError = 1.0;
constexpr double kHeldMuWorse = 1.5;

// The maximum plate voltage is a rating; data sheets draw their curves in
// the upper part of it, not below a third of it (the worked example: at
// three quarters). A decimal point moved makes it ten times.
constexpr double kMaximumPlateVoltageFactor = 3;

// Two grid-voltage lines are swapped, rather than one point mistyped, when
// the one at the high plate voltage lies above at this many of the points.
constexpr int kSwappedPoints = 6;
// Grid voltages at the two plate voltages compared within this (the table
// keeps four decimals of values that may reach thousands of volts).
constexpr double kGridVoltageNoise = 0.01;  // V

// Grid currents are read to two significant digits (up to 5 % off), and
// the table keeps them to 1E-4 A only (floored). Against the law of their
// own (the grid's share of the plate current, growing with its share of
// Eg + Eb/mu) a point may be off by that rounding, by what its grid
// voltage's reading moves the law, and by 20 % more: the law is carried
// from the others to the point, often beyond them (the first point, the
// last); two digits swapped change a value by 20 % or more.
constexpr double kGridCurrentShare = 0.05;
constexpr double kGridCurrentFactor = 1.2;
// Where the law is carried from afar (no other point clearly below zero
// grid voltage, beyond its reading, for one at or below zero; fewer than two
// clearly above it for one above), a point
// is judged only to within this factor: a decimal point is ten times, while
// the share of a tube read coarsely near zero grid voltage (half a volt of
// a few volts) or of the worked example departs from the carried law by up
// to 1.6 times.
constexpr double kGridCurrentCarriedFactor = 2.5;
// Grid currents rise with the grid voltage, and rounding never turns a rise
// into a fall; 2 % allows for a hand that reads a flat stretch unevenly.
constexpr double kGridCurrentFall = 0.02;
// The least a chart shows: a value at or below it may stand for anything
// below, so it is not held to the law from above.
constexpr double kLeastGridCurrent = 0.0006;  // A
// A line typed in mA lies above the plate current at nearly every point;
// one slip puts one point there.
constexpr int kMilliampPoints = 6;
// Grid current at the high plate voltage against the low one, at the same
// plate current: lower; within the rounding of both it may look equal.
constexpr double kGridCurrentOrderShare = 0.1;

}  // namespace kestrin::physics_limits
