// SPDX-License-Identifier: MIT
// The one wait for keyboard events: bytes on the terminal (or its end), a
// change of its size, and the continue after a stop all end the same poll.
// The signals only note what happened and write a byte into a pipe that the
// poll watches, so an event that lands just before the wait still ends it.
//
// The terminal and the keyboard both build on this file, and on nothing of
// each other: the display takes the size and continue events when it
// presents; the keyboard waits here for its bytes, and takes first the bytes
// the display read ahead while it waited for the start-up position report.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace kestrin::platform {

// Makes the pipe and installs the SIGWINCH and SIGCONT handlers; once, when
// the display is taken.
void key_wait_start();

struct WaitOutcome {
  bool input;  // the descriptor can be read: bytes, or its end, a hang-up or an error
  bool event;  // a resize or a continue came; the display takes it when it presents
};

// Waits until `fd` (-1: none) can be read or an event comes, at most
// timeout_ms (-1: for ever; 0: only looks). Each event ends one wait.
WaitOutcome wait_for_keyboard(int fd, int timeout_ms);

// A terminal left in its own line mode turns Ctrl-C into SIGINT: from now on
// that signal is a break key, noted and ending the wait like the events.
void key_wait_interrupt_as_break();
// Whether a SIGINT came since last asked.
bool take_interrupt();

struct TerminalEvents {
  bool resized;
  bool continued;
};
// The events since last asked, each given once.
TerminalEvents take_terminal_events();

// Keyboard bytes that arrived while someone else read the terminal.
void keep_read_ahead(std::span<const std::uint8_t> bytes);
std::vector<std::uint8_t> take_read_ahead();

}  // namespace kestrin::platform
