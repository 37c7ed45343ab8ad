// SPDX-License-Identifier: MIT
// `kestrin --batch FILE...`: one tube from each answers file, entered
// strictly and saved as the menu's S saves it.
#pragma once

#include <string>
#include <vector>

namespace kestrin {

// Each file in turn: its fifteen answers (then S and E, or nothing) typed as
// on the screens; the first answer the screens refuse ends that file with
// "FILE:LINE: <message> (question: <prompt>)" on standard error, nothing
// written for it. 0 when every file was saved, else 1.
int run_batch(const std::vector<std::string>& files);

// One file of run_batch, in a run already set up (its signal handling):
// true when its tube was saved, else one line on standard error says why.
bool enter_batch_file(const std::string& file);

}  // namespace kestrin
