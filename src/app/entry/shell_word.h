// SPDX-License-Identifier: MIT
// A text as one word of a POSIX shell command line, for a command the user
// is told to paste.
#pragma once

#include <string>
#include <string_view>

namespace kestrin {

// `text` as it is when the shell takes it so (letters, digits and
// "%+,-./:=@_"), else between single quotes, each single quote as '\''.
std::string shell_word(std::string_view text);

}  // namespace kestrin
