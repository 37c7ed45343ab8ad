// SPDX-License-Identifier: MIT
// The run-time error stop: numbered errors, their messages, the report line,
// and the two ways a run ends abnormally (an error, or the break key).
#pragma once

#include <cstdint>
#include <source_location>
#include <string>
#include <string_view>

#include "platform/base/error_number.h"

namespace kestrin {

// Where a failing service was called from in the tube data entry. Every
// service the app calls takes one as a defaulted last argument, so the
// report names the app's own line, not the service's.
#if defined(__cpp_lib_source_location)
using CallSite = std::source_location;
#else
// Clang 14 with libstdc++ (the fuzz builds) has no std::source_location:
// the same members from the compiler's own builtins, which in a default
// argument name the caller just as std::source_location::current does.
class CallSite {
 public:
  static constexpr CallSite current(const char* file = __builtin_FILE(),
                                    const char* function = __builtin_FUNCTION(),
                                    unsigned line = __builtin_LINE(),
                                    unsigned column = __builtin_COLUMN()) noexcept {
    CallSite site;
    site.file_ = file;
    site.function_ = function;
    site.line_ = line;
    site.column_ = column;
    return site;
  }
  constexpr const char* file_name() const noexcept { return file_; }
  constexpr const char* function_name() const noexcept { return function_; }
  constexpr std::uint_least32_t line() const noexcept { return line_; }
  constexpr std::uint_least32_t column() const noexcept { return column_; }

 private:
  const char* file_ = "";
  const char* function_ = "";
  std::uint_least32_t line_ = 0;
  std::uint_least32_t column_ = 0;
};
#endif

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

// The message table: the text for a code, "Unprintable error" when it has none.
// A numbered error (high byte 0) is looked up under 0x1000 + number.
std::string_view error_message(ErrorNumber code);

// "XXXX:XXXX": a stable identification of the call site (a hash of the
// source file's name, then its line), as four and four upper-case hex digits.
std::string code_location(const CallSite& site);

// The report line without its surrounding line ends, e.g.
// "Division by zero in module KESTRINE at address 3A1F:0042".
std::string error_report(ErrorNumber code, const CallSite& site);

// Ends the run after a RunError reached main: report, close every channel,
// exit prompt on an interactive console, console restored, status 255.
[[noreturn]] void error_stop(const RunError& error);

// Ctrl-C or Ctrl-Break during line input: "*Break*" at the cursor, then the
// same ending as error_stop but with status 0.
[[noreturn]] void break_stop();

}  // namespace kestrin
