// SPDX-License-Identifier: MIT
// The curve computation: seven straight-line segments between the eight
// curve points, every table value cut to four decimals. The answers search
// runs the same steps backwards, unchecked and one at a time
// (app/answer_search/curve_steps.h: the slopes, the intercepts and the
// scale-and-floor; grid_current_search.cpp: the adjusted grid currents): a
// step changed in curve.cpp is changed there. (The cross-reference sits here
// since every fault of curve.cpp reports the line of its step.)
#pragma once

#include "app/tube/tube_record.h"

namespace kestrin {

// Fills the derived fields and the curve table of the record. A division by
// zero (error 11), 0/0 or a result beyond its single field (error 6) stops
// the run at the faulting operation, before anything is shown or written.
void compute_curve(TubeRecord& record);
// The same in a given extended backend; both give the same record.
template <class E>
void compute_curve_in(TubeRecord& record);

// x * 10000, floored (negative values away from zero), / 10000, as a double.
double scale_and_floor(float value);
double scale_and_floor_difference(float minuend, float subtrahend);

}  // namespace kestrin
