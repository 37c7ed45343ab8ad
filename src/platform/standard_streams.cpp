// STUB: replaced by the standard streams implementation.
#include "platform/standard_streams.h"
#include <cstdio>
#include <unistd.h>
namespace kestrin::platform {
int stdin_read_byte() { return std::getchar(); }
bool stdin_ready() { return true; }
void stdout_write(std::string_view bytes) { std::fwrite(bytes.data(), 1, bytes.size(), stdout); }
void stdout_flush() { std::fflush(stdout); }
void sleep_milliseconds(int ms) { usleep(static_cast<useconds_t>(ms) * 1000); }
}  // namespace kestrin::platform
