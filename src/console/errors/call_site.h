// SPDX-License-Identifier: MIT
// The place a failing service was called from, named in the error report.
#pragma once

#include <cstdint>
#include <source_location>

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

}  // namespace kestrin
