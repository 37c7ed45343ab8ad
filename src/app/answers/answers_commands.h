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
  // For a NAME.TUB no typed values give: its lost lines, named again on
  // standard error when the run ends ("" otherwise).
  std::string end_note;
};

// `kestrin --edit FILE`, before the screens open: FILE is a NAME.TUB or an
// answers file in the form --answers prints. A well-formed NAME.TUB that no
// typed values give opens with the nearest values, its lost lines named on
// standard error (on a terminal the screens wait for Enter). Nothing, after
// saying why on standard error, when FILE gives no answers.
std::optional<EditAnswers> edit_answers(const std::string& file);

}  // namespace kestrin
