// SPDX-License-Identifier: MIT
// A numbered run-time error, raised where a service detects a failure.
#pragma once

#include "console/errors/call_site.h"
#include "platform/base/error_number.h"

namespace kestrin {

// The error numbers are the platform's: one vocabulary from the floor up.
using platform::ErrorNumber;
using enum platform::ErrorNumber;

// A numbered run-time error in flight. Thrown by raise_error; caught by line
// input around one typed item, and otherwise by main, which ends the run.
struct RunError {
  ErrorNumber code;
  CallSite site;
};

[[noreturn]] void raise_error(ErrorNumber code, CallSite site = CallSite::current());

}  // namespace kestrin
