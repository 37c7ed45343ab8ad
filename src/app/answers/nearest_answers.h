// SPDX-License-Identifier: MIT
// The answers --edit opens a NAME.TUB with when no typed values give it (a
// table edited by hand): each value as --check reads it back, so that the
// screens show what the file says and the user mends what is wrong.
#pragma once

#include "app/tube/answer_lines.h"
#include "app/tube/tube_file_layout.h"

namespace kestrin {

AnswerLines nearest_answers(const TubeFile& tube);

}  // namespace kestrin
