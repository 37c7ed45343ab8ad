// SPDX-License-Identifier: MIT
#include "platform/keyboard/keyboard.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/keyboard/scan_codes.h"
#include "support/key_text.h"

namespace kestrin::platform {
namespace {

using testing::as_bytes;
using testing::show;

// A character without a code page 437 form is a key without a function, one
// per character, in its place among the others.
TEST(Keyboard, FedKeysComeOutInOrderUnmappableAsKeysWithoutAFunction) {
  keyboard_discard();
  keyboard_feed(as_bytes("a\xe2\x82\xac\x1b[Ab\xe2\x98\xba\xff"));
  std::vector<PcKey> got;
  while (std::optional<PcKey> k = keyboard_read(false)) got.push_back(*k);
  EXPECT_EQ(
      show(got),
      show({{'a', 0}, kUnmappableKey, {0, scan::kUp}, {'b', 0}, kUnmappableKey, kUnmappableKey}));
}

TEST(Keyboard, PendingEscResolvesWithoutTerminal) {
  keyboard_discard();
  keyboard_feed(as_bytes("\x1b"));
  std::optional<PcKey> k = keyboard_read(true);
  ASSERT_TRUE(k);
  EXPECT_EQ(*k, (PcKey{27, scan::kEsc}));
  EXPECT_FALSE(keyboard_read(false));
}

TEST(Keyboard, DiscardDropsEverythingTyped) {
  keyboard_feed(as_bytes("abc\x1b"));
  keyboard_discard();
  EXPECT_FALSE(keyboard_read(false));
}

}  // namespace
}  // namespace kestrin::platform
