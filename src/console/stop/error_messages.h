// SPDX-License-Identifier: MIT
// The message texts of the run-time errors and of the stop itself.
#pragma once

#include <string_view>

#include "console/errors/run_error.h"

namespace kestrin {

// The text for a code, "Unprintable error" when it has none.
std::string_view error_message(ErrorNumber code);

}  // namespace kestrin
