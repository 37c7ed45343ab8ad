// SPDX-License-Identifier: MIT
// The terminal as every way out must give it back, kept in static storage
// where a signal handler can reach it: the descriptor, the settings found
// when it was taken, and the bytes that undo what the program set on it.
#pragma once

#include <termios.h>

#include <string_view>

namespace kestrin::platform {

// The terminal on `fd` is being taken; `found` are its settings before.
void note_terminal_taken(int fd, const termios& found);

// The bytes that undo the program's changes (colours, autowrap, cursor place,
// shape and visibility); each call replaces the bytes noted before. A handler
// always sees a whole string, the old one or the new one.
void note_give_back_bytes(std::string_view bytes);

// Whether the terminal is taken and not given back.
bool terminal_taken();

// Async-signal-safe: writes the give-back bytes and restores the settings
// found (`when`: TCSANOW or TCSADRAIN). Interrupted by a signal, the handler
// does it again; so it is done before the terminal counts as given back.
void give_back_terminal(int when);

}  // namespace kestrin::platform
