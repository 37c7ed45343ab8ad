// SPDX-License-Identifier: MIT
// The two command-line uses of recovered answers: print them, or find the
// answers the four screens of --edit start with.
#pragma once

#include <optional>
#include <string>

#include "app/tube/answer_lines.h"

namespace kestrin {

// `kestrin --answers FILE.TUB`: the answers on standard output, one line per
// question, then "S" and "E". 0, or 1 with nothing on standard output when
// the file cannot be read or recovered (each lost line named on standard
// error).
int run_answers(const std::string& file);

// The answers `kestrin --edit FILE` opens the screens with.
struct EditAnswers {
  AnswerLines lines;
  // FILE was an answers file (not a NAME.TUB), holding its first `given`
  // lines: perhaps one of the kept answers files, which the typing goes on in.
  bool from_answers_file = false;
  int given = 0;
};

// `kestrin --edit FILE`, before the screens open: FILE is a NAME.TUB or an
// answers file in the form --answers prints. Nothing, after saying why on
// standard error, when FILE gives no answers.
std::optional<EditAnswers> edit_answers(const std::string& file);

}  // namespace kestrin
