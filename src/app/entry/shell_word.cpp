// SPDX-License-Identifier: MIT
#include "app/entry/shell_word.h"

#include <algorithm>

namespace kestrin {
namespace {

// Passes a text of plain characters through unchanged; any other, the empty one included, is
// wrapped in single quotes.
bool is_plain(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         std::string_view("%+,-./:=@_").find(c) != std::string_view::npos;
}

}  // namespace

std::string shell_word(std::string_view text) {
  if (!text.empty() && std::all_of(text.begin(), text.end(), is_plain)) return std::string(text);
  std::string word = "'";
  for (char c : text) {
    // A quote cannot stand inside single quotes: close, escaped quote, reopen, so it's gives
    // 'it'\''s'.
    if (c == '\'')
      word += "'\\''";
    else
      word += c;
  }
  return word + "'";
}

}  // namespace kestrin
