// SPDX-License-Identifier: MIT
#include "console/input/typed_keys.h"

#include <gtest/gtest.h>

#include <string>

namespace kestrin {
namespace {

TEST(TypedKeys, WhatTheEditorMakesOfKeysInARow) {
  struct Row {
    std::string keys;
    std::string line;
    std::optional<std::uint8_t> command;
  } rows[] = {
      {"", "", std::nullopt},
      {"a\tb", "a       b", std::nullopt},
      {"12345678\t", "12345678        ", std::nullopt},  // a whole tab stop at a multiple of 8
      {"1234567\t.", "1234567 .", std::nullopt},
      {"\x01\x04\x1a\x7f\xe9", "\x01\x04\x1a\x7f\xe9", std::nullopt},  // typed as characters
      {"a\rb", "a", 13},
      {"a\nb", "a", 10},
      {std::string("a\0b", 3), "a", 0},
      {"\x1b", "", 27},
      {"x\x02\x1b", "x", 2},  // the first command is named
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.keys);
    TypedKeys typed = type_keys(r.keys);
    EXPECT_EQ(typed.line, r.line);
    EXPECT_EQ(typed.command, r.command);
  }
}

}  // namespace
}  // namespace kestrin
