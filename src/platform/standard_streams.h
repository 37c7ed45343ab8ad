// Standard input and output as plain byte streams (used when they are
// redirected, and for the bytes the program writes to standard output).
#pragma once

#include <string_view>

namespace kestrin::platform {

// The next byte of standard input, or -1 at its end (or on a read error).
int stdin_read_byte();

// Whether a byte of standard input can be read without waiting (a byte is
// there, or the end of the input has been reached).
bool stdin_ready();

// Buffered writes to standard output; errors are ignored, as the PC did for a
// redirected standard output. Flushed by stdout_flush and at exit.
void stdout_write(std::string_view bytes);
void stdout_flush();

// Sleeps without using the CPU.
void sleep_milliseconds(int milliseconds);

}  // namespace kestrin::platform
