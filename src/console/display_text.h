// SPDX-License-Identifier: MIT
// Bytes from a file or a command line made safe to show: nothing a file
// holds may reach a terminal as a control code.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kestrin {

// A code page 437 text in UTF-8 as the screens draw it, codes 1-31 and 127
// as their pictures and code 0, which has none, as U+2400 (a visible NUL).
std::string code_page_437_display(std::string_view text);

// Like code_page_437_display, but at most `limit` characters, the last of
// them "…" when the text is longer.
std::string code_page_437_display(std::string_view text, std::size_t limit);

// A host file name (UTF-8): valid characters unchanged, codes 0-31 and 127
// as above, the C1 controls and bytes that are not UTF-8 as "?".
std::string host_name_display(std::string_view name);

}  // namespace kestrin
