// SPDX-License-Identifier: MIT
// A file the program keeps of its own, in its state directory (never the
// current directory): made on the first write (0600) with its room taken
// then, rewritten in place after, the oldest beyond a number removed. Every
// call works relative to the state directory's descriptor and follows no
// link. Failures say nothing: keeping is a service, not part of the run;
// what the file holds is reported instead.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kestrin::platform {

// Writes `bytes`, lines ending in '\n', as the kept file: the first write
// after kept_file_forget makes a new file named STEM-YYYYMMDD-HHMMSS[-N]
// `suffix` (STEM of ASCII letters, digits, '-' and '_'), with `room` bytes
// taken for it on the disk, and leaves at most `keep` files of such names in
// the directory; later writes rewrite it where it stands. Gives how many of
// `bytes` the file now holds: all, or the lines before the first that could
// not be written (0: no file is kept).
std::size_t kept_file_write(std::string_view stem, std::string_view suffix, int keep,
                            std::size_t room, std::string_view bytes);

// Takes `path` as the kept file when it is one of the directory's names of
// kept files ending in `suffix` (a kept file taken up again): the writes go
// on rewriting it. False otherwise.
bool kept_file_take_up(const std::string& path, std::string_view suffix);

// Removes the kept file, if any, and forgets it.
void kept_file_remove();

// Forgets the kept file, leaving it where it is: the next write makes another.
void kept_file_forget();

// The host path of the kept file, "" when there is none.
const std::string& kept_file_path();

}  // namespace kestrin::platform
