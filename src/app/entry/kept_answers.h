// SPDX-License-Identifier: MIT
// The answers of the tube being typed on a terminal, kept as an answers file
// outside the current directory after each accepted answer, so that a stop
// (a name refused at S, a full disk, a break) loses none of them.
#pragma once

#include <string>
#include <string_view>

#include "app/tube/answer_lines.h"

namespace kestrin {

// The number of kept answers files left in the directory.
constexpr int kKeptAnswersFiles = 20;

// The name a tube's kept answers file starts with: the letters, digits, '-'
// and '_' of its name, at most 32, or "tube" when it has none.
std::string kept_answers_stem(std::string_view tube_name);

// The accepted line of the question asked now (the questions come in their
// order; after the fifteenth a new tube begins). Keeps it in the kept file
// when standard input is a terminal; says nothing when it cannot. The save
// keeps all fifteen with the saved answers, whatever the input.
void keep_answer(std::string line);

// `kestrin --edit FILE`, its first `given` answers in `lines`: when FILE is
// one of the kept answers files, the answers typed go on in it (the ones
// not typed again stay), and the save removes it.
void offer_kept_answers(const std::string& file, const AnswerLines& lines, int given);

// The menu's S: the tube file written, its typed answers kept with the
// saved answers, then its kept answers removed.
void save_tube();

}  // namespace kestrin
