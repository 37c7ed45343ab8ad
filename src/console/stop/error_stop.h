// SPDX-License-Identifier: MIT
// The two ways a run ends abnormally: an error, or the break key.
#pragma once

#include "console/errors/run_error.h"

namespace kestrin {

// Ends the run after a RunError reached main: report, close every channel,
// exit prompt on an interactive console, console restored, status 255.
[[noreturn]] void error_stop(const RunError& error);

// Ctrl-C or Ctrl-Break during line input: "*Break*" at the cursor, then the
// same ending as error_stop but with status 0.
[[noreturn]] void break_stop();

}  // namespace kestrin
