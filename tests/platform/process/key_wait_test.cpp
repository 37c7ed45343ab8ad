// SPDX-License-Identifier: MIT
// The one wait: an event that came before the wait began still ends it, each
// event ends one wait, and input ends it as well.
#include "platform/process/key_wait.h"

#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace kestrin::platform {
namespace {

TEST(KeyWait, SignalsBeforeTheWaitEndItAndAreTakenOnce) {
  key_wait_start();
  take_terminal_events();
  wait_for_keyboard(-1, 0);
  struct Row {
    int signal_number;
    bool resized, continued;
  } rows[] = {{SIGWINCH, true, false}, {SIGCONT, false, true}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.signal_number);
    raise(row.signal_number);  // before the wait: a flag alone would be missed by the poll
    WaitOutcome outcome = wait_for_keyboard(-1, 10000);
    EXPECT_TRUE(outcome.event);
    EXPECT_FALSE(outcome.input);
    EXPECT_FALSE(wait_for_keyboard(-1, 0).event) << "one event ends one wait";
    TerminalEvents events = take_terminal_events();
    EXPECT_EQ(events.resized, row.resized);
    EXPECT_EQ(events.continued, row.continued);
    events = take_terminal_events();
    EXPECT_FALSE(events.resized || events.continued);
  }
}

TEST(KeyWait, InputEndsTheWaitAndSoDoesItsEnd) {
  key_wait_start();
  wait_for_keyboard(-1, 0);
  int keys[2];
  ASSERT_EQ(pipe(keys), 0);
  EXPECT_FALSE(wait_for_keyboard(keys[0], 0).input);
  ASSERT_EQ(write(keys[1], "k", 1), 1);
  EXPECT_TRUE(wait_for_keyboard(keys[0], 10000).input);
  char byte;
  ASSERT_EQ(read(keys[0], &byte, 1), 1);
  close(keys[1]);  // the end: a hang-up, which the next read tells
  WaitOutcome outcome = wait_for_keyboard(keys[0], 10000);
  EXPECT_TRUE(outcome.input);
  EXPECT_FALSE(outcome.event);
  close(keys[0]);
}

TEST(KeyWait, BytesReadAheadAreHandedOverOnce) {
  const std::uint8_t bytes[] = {'a', 'b'};
  keep_read_ahead(bytes);
  EXPECT_EQ(take_read_ahead(), (std::vector<std::uint8_t>{'a', 'b'}));
  EXPECT_TRUE(take_read_ahead().empty());
}

}  // namespace
}  // namespace kestrin::platform
