// STUB: replaced by the terminal implementation.
#include "platform/terminal.h"
namespace kestrin::platform {
TerminalStart terminal_start() { return {false, false, false, 1, 1}; }
void terminal_present(const DisplayGrid&, int, int, CursorStyle) {}
void terminal_beep() {}
void terminal_restore(int, int) {}
}  // namespace kestrin::platform
