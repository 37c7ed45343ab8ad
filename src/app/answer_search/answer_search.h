// SPDX-License-Identifier: MIT
// Answers recovered from a tube data file: typed values that give the file
// back byte for byte, found by running the curve computation backwards.
//
// The unknowns. Each point j = 0..7 has a plate current Ib[j] (one of the
// few singles that print as its 7-digit text), grid voltages Eg_lo[j] and
// Eg_hi[j] and grid currents Ig_lo[j] and Ig_hi[j] (any single); the plate
// voltages Eb_lo and Eb_hi are the singles of lines 1 and 2. Segment k links
// points k and k + 1, with d = Ib[k+1] - Ib[k]; every step is computed in
// backend E and rounded to a single as the program stores it:
//   s_lo = (Eg_lo[k+1] - Eg_lo[k]) / d        c_lo = Eg_lo[k] - Ib[k] s_lo
//   s_hi, c_hi the same from Eg_hi
//   a_lo[j] = Ig_lo[j] - Eg_lo[j] Ib[j] / Eb_lo, a_hi[j] the same at Eb_hi
// and the file's line 6 + k holds, each floored to 1/10000:
//   s_lo, s_hi - s_lo, c_lo, c_hi - c_lo, a_lo[k], a_lo[k+1] - a_lo[k],
//   a_hi[k], a_hi[k+1] - a_hi[k].
// The high side is met through the low one: s_hi and c_hi only as changes
// from the s_lo and c_lo chosen in the same segment.
//
// Terms.
//   single  an IEEE single, taken by its key (float_order.h): keys order the
//           singles as their values, so a set of them is a few runs.
//   run     consecutive keys (KeyRange); a set is sorted disjoint runs (KeySet).
//   bin     the reals a floored field stands for: [v, v + 1/10000) for every
//           double v that prints as the field's text (tube_table.h).
//   link    one segment of one plate voltage's chain as a relation between E
//           at its first point and E' at its second (chain_link.h).
//   reach   of E: the run of E' a link allows from it; image: the E' reached
//           from a set of E.
//   rest    rest[j]: the Eg_lo[j] from which segments j..6 can still be met,
//           computed from the last point back; high_rest the same, bounded,
//           for Eg_hi.
//   slope runs  the E' reached from one E split by the single slope they
//           give, halved lazily, so a run of slopes the high side cannot
//           follow is dropped whole (grid_voltage_search.cpp).
//   guide   the changes Eg_hi - Eg_lo over the reals (change_guide.h).
//
// Exact and bounded. For one slope the E' reached grow with E, exactly,
// since every step is a monotone rounding; where Ib[k] and d have the same
// sign the whole link is so, and its sets are exact. Otherwise a run of E
// meeting at most 64 slopes is taken slope by slope, exactly; beyond that,
// or after 256 halvings of one run, its image is bounded by its ends with
// every slope (a set too wide, never too narrow), as are high_rest and the
// guide. Bounds only widen what is kept, so nothing that gives the file is
// cut by them; every value chosen is checked step by step, and the whole
// answer set is proven by typing it back before it is returned.
//
// Not complete. The walk of the voltages is bounded by a SearchBudget: 4 M
// curve steps and 200000 choices per effort, in passes that try 3, then 12
// choices at each point before the one that tries every one; the whole file
// gets effort 3 with the shortest texts' plate currents and then 10 with
// all of them, the trials that name lost lines effort 1 (none once the
// whole file's search gave up). A search that
// spends it gives up (Recovery::gave_up). The high voltages are chosen last,
// from the last point back, with at most 4 choices at each point; where a
// link is only bounded, at most 16384 singles reaching one E' are walked,
// shortest texts first. The grid currents are searched with 3 short texts
// per point and 3000 choices; for the whole file every voltage solution is
// checked against them and one they do not fit leads on to the next, up to
// 64 (where the currents fix the voltages to a single, as for plate
// currents of millions of amperes, that is not enough). Each text stands for at most 4096 neighbouring singles or
// doubles (far more than the 7 or 15 digits leave: a handful).
#pragma once

#include <string_view>
#include <vector>

#include "app/tube/answer_lines.h"

namespace kestrin {

struct Recovery {
  AnswerLines answers;          // valid when no line is named below
  std::vector<int> lost_lines;  // file lines (1-18) no typed values give, in order
  // The search of the whole file spent its budget: the lines named are those
  // it could not meet in it, not shown to be lost.
  bool gave_up = false;
};

// The answers for the file's bytes, proven by recomputing all 18 lines in
// backend E; or the lines that cannot be had (without `name_lines`, only
// that the search failed: the first segment line stands for all). Raises
// MalformedTubeFile (of the tube file reader) for anything but 18
// well-formed lines.
template <class E>
Recovery recover_answers(std::string_view file_bytes, bool name_lines = true);

}  // namespace kestrin
