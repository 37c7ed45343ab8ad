// SPDX-License-Identifier: MIT
// A file the program keeps of its own, in its state directory (never the
// current directory): made on the first write (0600), rewritten whole after
// by the one replace routine, the oldest beyond a number removed. Failures
// leave no file and say nothing: keeping is a service, not part of the run.
#pragma once

#include <string>
#include <string_view>

namespace kestrin::platform {

// Writes `bytes` as the kept file: the first write after kept_file_forget
// makes a new file named `stem`-TIME`suffix` (at most `keep` such files are
// left in the directory); later writes replace it whole. False when nothing
// could be written.
bool kept_file_write(std::string_view stem, std::string_view suffix, int keep,
                     std::string_view bytes);

// Takes `path` as the kept file when it is one of the directory's (a kept
// file taken up again): the writes go on replacing it. False otherwise.
bool kept_file_take_up(const std::string& path);

// Removes the kept file, if any, and forgets it.
void kept_file_remove();

// Forgets the kept file, leaving it where it is: the next write makes another.
void kept_file_forget();

// The host path of the kept file, "" when there is none.
const std::string& kept_file_path();

}  // namespace kestrin::platform
