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

}  // namespace kestrin
