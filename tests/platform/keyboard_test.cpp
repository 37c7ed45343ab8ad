// SPDX-License-Identifier: MIT
#include "platform/keyboard.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace kestrin::platform {
namespace {

std::span<const std::uint8_t> as_bytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

std::string show(const std::vector<PcKey>& keys) {
  std::string text;
  for (PcKey k : keys) {
    text += '{';
    text += std::to_string(k.character);
    text += ',';
    text += std::to_string(k.scan);
    text += '}';
  }
  return text;
}

// A character without a code page 437 form is a key without a function, one
// per character, in its place among the others.
TEST(Keyboard, FedKeysComeOutInOrderUnmappableAsKeysWithoutAFunction) {
  keyboard_discard();
  keyboard_feed(as_bytes("a\xe2\x82\xac\x1b[Ab\xe2\x98\xba\xff"));
  std::vector<PcKey> got;
  while (std::optional<PcKey> k = keyboard_read(false)) got.push_back(*k);
  EXPECT_EQ(show(got),
            show({{'a', 0}, kUnmappableKey, {0, 72}, {'b', 0}, kUnmappableKey, kUnmappableKey}));
}

TEST(Keyboard, PendingEscResolvesWithoutTerminal) {
  keyboard_discard();
  keyboard_feed(as_bytes("\x1b"));
  std::optional<PcKey> k = keyboard_read(true);
  ASSERT_TRUE(k);
  EXPECT_EQ(*k, (PcKey{27, 1}));
  EXPECT_FALSE(keyboard_read(false));
}

TEST(Keyboard, DiscardDropsEverythingTyped) {
  keyboard_feed(as_bytes("abc\x1b"));
  keyboard_discard();
  EXPECT_FALSE(keyboard_read(false));
}

}  // namespace
}  // namespace kestrin::platform
