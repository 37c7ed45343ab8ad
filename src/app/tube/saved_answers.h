// SPDX-License-Identifier: MIT
// The answers typed for every save, kept beside the state directory's other
// files under a hash of the 18 lines they gave: the file alone cannot tell
// which of the values in one four-decimal step was typed, the typed answers
// can. Kept with the screens, redirected input and --batch alike.
#pragma once

#include <optional>
#include <string_view>

#include "app/tube/answer_lines.h"

namespace kestrin {

// The number of saves whose answers are kept.
constexpr int kSavedAnswersFiles = 500;

// After a save of `record`, whose entered fields `typed` gave. A failure
// changes nothing.
void keep_saved_answers(const AnswerLines& typed, const TubeRecord& record);

// The answers kept for the bytes `file`, when typing them back in the
// process gives all 18 lines exactly; else nothing.
std::optional<AnswerLines> saved_answers(std::string_view file);

}  // namespace kestrin
