// SPDX-License-Identifier: MIT
// A file the program keeps of its own outside the current directory, on the
// platform's (platform/files/kept_file.h): made on the first write with its
// room taken, rewritten in place after, silent on failure.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kestrin {

// Writes `bytes`, lines ending in '\n', as the kept file: the first write
// after kept_file_forget makes a new file named `stem`-TIME`suffix` with
// `room` bytes taken for it (at most `keep` such files are left in the
// directory); later writes rewrite it. Gives how many of `bytes` the file
// holds: all, or the whole lines before the first that could not be written
// (0: nothing is kept).
std::size_t kept_file_write(std::string_view stem, std::string_view suffix, int keep,
                            std::size_t room, std::string_view bytes);

// Takes `path` as the kept file when it is one of the directory's kept files
// ending in `suffix` (a kept file taken up again): the writes go on in it.
// False otherwise.
bool kept_file_take_up(const std::string& path, std::string_view suffix);

// Removes the kept file, if any, and forgets it.
void kept_file_remove();

// Forgets the kept file, leaving it where it is: the next write makes another.
void kept_file_forget();

// The kept file's name as shown in a message, "" when there is none.
std::string kept_file_shown();

}  // namespace kestrin
