// SPDX-License-Identifier: MIT
// The kept answers file's name: only what is safe in any file name, never a
// path, never empty.
#include "app/entry/kept_answers.h"

#include <gtest/gtest.h>

namespace kestrin {
namespace {

TEST(KeptAnswersStem, OnlyLettersDigitsDashAndUnderscore) {
  struct Case {
    const char* name;
    const char* stem;
  };
  const Case cases[] = {
      {"3CX1500A7", "3CX1500A7"},
      {"QB3.5/750", "QB35750"},
      {"../..", "tube"},
      {"", "tube"},
      {" 6L6-GC_x ", "6L6-GC_x"},
      {"\xC3\x89L84\t\"", "L84"},  // letters beyond ASCII are not kept
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789", "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345"},
  };
  for (const Case& c : cases) EXPECT_EQ(kept_answers_stem(c.name), c.stem) << c.name;
}

}  // namespace
}  // namespace kestrin
