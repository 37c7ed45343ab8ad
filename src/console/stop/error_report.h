// SPDX-License-Identifier: MIT
// The report line of an error stop.
#pragma once

#include <string>

#include "console/errors/run_error.h"

namespace kestrin {

// "XXXX:XXXX": a stable identification of the call site (a hash of the
// source file's name, then its line), as four and four upper-case hex digits.
std::string code_location(const CallSite& site);

// The report line without its surrounding line ends, e.g.
// "Division by zero in module KESTRINE at address 3A1F:0042".
std::string error_report(ErrorNumber code, const CallSite& site);

}  // namespace kestrin
