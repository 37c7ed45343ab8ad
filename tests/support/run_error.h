// SPDX-License-Identifier: MIT
// The error number a call raises, for tests of the services that raise them.
#pragma once

#include <functional>

#include "console/errors/run_error.h"

namespace kestrin::testing {

// The number of the run-time error the call raises; 0 when it returns.
inline int error_of(const std::function<void()>& call) {
  try {
    call();
  } catch (const RunError& error) {
    return static_cast<int>(error.code);
  }
  return 0;
}

}  // namespace kestrin::testing
