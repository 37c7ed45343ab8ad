// SPDX-License-Identifier: MIT
#include "console/input/text_item.h"

#include <new>

#include "console/errors/run_error.h"

namespace kestrin {
namespace {

// Cuts one item out of the line and reports where the next begins, so `next` can be passed back in
// as `position`. After leading blanks, the first character picks the quoted or unquoted form.
// Running out of memory becomes a run error.
bool is_blank(char c) {
  return c == ' ' || c == '\t' || c == '\n';
}

}  // namespace

TextItem take_text_item(std::string_view line, std::size_t position) {
  try {
    std::size_t i = position;
    while (i < line.size() && is_blank(line[i])) ++i;
    if (i < line.size() && line[i] == '"') {
      std::size_t start = i + 1;
      std::size_t close = line.find('"', start);
      if (close == std::string_view::npos)
        return {std::string(line.substr(start)), line.size(), kEndOfLine};
      std::string text(line.substr(start, close - start));
      i = close + 1;
      while (i < line.size() && is_blank(line[i])) ++i;
      if (i == line.size()) return {std::move(text), i, kEndOfLine};
      // For `"A"x` the x is returned as the separator, so the caller can refuse the line.
      return {std::move(text), i + 1, static_cast<unsigned char>(line[i])};
    }
    std::size_t comma = line.find(',', i);
    std::size_t end = comma == std::string_view::npos ? line.size() : comma;
    // Only spaces are trimmed; a trailing tab stays in the text.
    std::size_t last = end;
    while (last > i && line[last - 1] == ' ') --last;
    std::string text(line.substr(i, last - i));
    if (comma == std::string_view::npos) return {std::move(text), line.size(), kEndOfLine};
    return {std::move(text), comma + 1, ','};
  } catch (const std::bad_alloc&) {
    raise_error(kOutOfStringSpace);
  }
}

}  // namespace kestrin
