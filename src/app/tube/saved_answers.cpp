// SPDX-License-Identifier: MIT
#include "app/tube/saved_answers.h"

#include <cstdint>
#include <cstdio>
#include <new>
#include <string>

#include "app/tube/curve.h"
#include "app/tube/tube_file_text.h"
#include "console/channel/saved_file.h"
#include "console/numbers/extended.h"

namespace kestrin {
namespace {

// Far beyond fifteen lines of 255 characters: anything longer is no such file.
constexpr std::size_t kMostBytes = 65536;

// FNV-1a, 64 bits, as 16 hexadecimal digits: a name, not a proof (the
// answers found under it are typed back and compared).
std::string key_of(std::string_view file) {
  std::uint64_t hash = 14695981039346656037ULL;
  for (char c : file) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ULL;
  }
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
  return text;
}

}  // namespace

void keep_saved_answers(const AnswerLines& typed, const TubeRecord& record) {
  try {
    std::string bytes;
    for (const std::string& line : typed) bytes += line + "\n";
    saved_file_write(key_of(tube_file_text<Extended>(record)), bytes, kSavedAnswersFiles);
  } catch (const RunError&) {
    // Keeping them is a service: the save stands as it is.
  } catch (const std::bad_alloc&) {
  }
}

std::optional<AnswerLines> saved_answers(std::string_view file) {
  std::optional<std::string> bytes = saved_file_read(key_of(file), kMostBytes);
  if (!bytes) return std::nullopt;
  AnswerLines lines;
  std::size_t start = 0;
  for (std::string& line : lines) {
    const std::size_t end = bytes->find('\n', start);
    if (end == std::string::npos) return std::nullopt;
    line = bytes->substr(start, end - start);
    start = end + 1;
  }
  if (start != bytes->size()) return std::nullopt;
  try {
    TypedTube typed = type_answer_lines<Extended>(lines);
    if (typed.refused_line != 0) return std::nullopt;
    compute_curve(typed.record);
    if (tube_file_text<Extended>(typed.record) != file) return std::nullopt;
  } catch (const RunError&) {
    return std::nullopt;
  }
  return lines;
}

}  // namespace kestrin
