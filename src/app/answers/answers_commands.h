// SPDX-License-Identifier: MIT
// The two command-line uses of recovered answers: print them, or open the
// tube in the four screens with each line starting with its answer.
#pragma once

#include <string>

namespace kestrin {

// `kestrin --answers FILE.TUB`: the answers on standard output, one line per
// question, then "S" and "E". 0, or 1 with nothing on standard output when
// the file cannot be read or recovered (each lost line named on standard
// error).
int run_answers(const std::string& file);

// `kestrin --edit FILE`, before the screens open: FILE is a NAME.TUB or an
// answers file in the form --answers prints. True with the answers set as
// the first pass's initial lines; false, after saying why on standard error,
// when FILE gives no answers.
bool prepare_edit(const std::string& file);

}  // namespace kestrin
