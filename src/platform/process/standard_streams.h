// SPDX-License-Identifier: MIT
// Standard input and output as plain byte streams (used when they are
// redirected, and for the bytes the program writes to standard output).
#pragma once

#include <string>
#include <string_view>

#include "platform/base/error_number.h"

namespace kestrin::platform {

// Opens each closed one of standard input, output and error on the null
// device. Done first of all: a closed number is the next one a file gets,
// and that file would then receive what is meant for the stream.
void open_closed_standard_streams();

// The next byte of standard input, or -1 at its end (or on a read error), or
// kStdinBreak when a terminal in its own line mode got Ctrl-C meanwhile.
constexpr int kStdinBreak = -2;
int stdin_read_byte();

// Whether standard input is a terminal (someone types, no script).
bool stdin_is_terminal();

// Whether a byte of standard input can be read without waiting (a byte is
// there, or the end of the input has been reached).
bool stdin_ready();

// Buffered writes to standard output; errors are ignored, as the PC did for a
// redirected standard output. Flushed by stdout_flush and at exit.
void stdout_write(std::string_view bytes);
void stdout_flush();

// For the command-line modes: everything buffered (here and in the C
// library's stream) written out and standard output closed, each checked.
// "" when all of it reached standard output, else the system's reason for
// the first failure since the start.
std::string stdout_finish();

// Writes `bytes` to standard output at once, behind what is buffered (which
// stays best-effort), and tells whether standard output took them all
// (kNoError) or how the device write failed.
ErrorNumber stdout_write_through(std::string_view bytes);

// Unbuffered, errors ignored: where a report goes that standard output did
// not take.
void stderr_write(std::string_view bytes);

}  // namespace kestrin::platform
