// SPDX-License-Identifier: MIT
// The shortest texts that line input turns into a given single, or into one
// of a run of singles: what an answer is written as.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/answer_search/float_order.h"

namespace kestrin {

struct TypedNumber {
  std::string text;
  float value;
};

// The single line input stores for `text` as one number item in backend E,
// or nothing when it refuses the text.
template <class E>
std::optional<float> typed_value(std::string_view text);

// Up to `count` texts of at most `most_digits` significant digits whose
// singles lie in `range`, fewest characters first and, among equals, nearest
// `center`.
template <class E>
std::vector<TypedNumber> shortest_texts(KeyRange range, float center, std::size_t count,
                                        int most_digits = 9);

// The shortest text that gives exactly `value`.
template <class E>
std::string shortest_text(float value);

}  // namespace kestrin
