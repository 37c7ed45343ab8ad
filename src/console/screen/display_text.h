// SPDX-License-Identifier: MIT
// Bytes from a file or a command line made safe to show: nothing a file
// holds may reach a terminal as a control code.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kestrin {

// A code page 437 text in UTF-8 as the screens draw it, codes 1-31 and 127
// as their pictures and code 0, which has none, as U+2400 (a visible NUL);
// at most `limit` characters, the last of them "…" when the text is longer.
// For documents that are UTF-8 whatever the locale (the plot).
std::string code_page_437_utf8(std::string_view text, std::size_t limit);

// The same text in the form of the locale's charset, for lines a person
// reads in the terminal: UTF-8 as above in a UTF-8 locale; elsewhere each
// character as the locale's byte where it has one, else a visible stand-in
// ("..." for the cut), never a control code.
std::string code_page_437_display(std::string_view text);
std::string code_page_437_display(std::string_view text, std::size_t limit);

// A host file name (UTF-8) for those lines: in a UTF-8 locale valid
// characters unchanged, codes 0-31 and 127 as their pictures (0 as U+2400),
// the C1 controls and bytes that are not UTF-8 as "?"; elsewhere everything
// but printable ASCII as "?".
std::string host_name_display(std::string_view name);

}  // namespace kestrin
