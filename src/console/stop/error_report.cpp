// SPDX-License-Identifier: MIT
// The report line: message, module name and the call site's location.
#include "console/stop/error_report.h"

#include <cstdint>
#include <cstdio>
#include <string_view>

#include "console/stop/error_messages.h"

namespace kestrin {
namespace {

constexpr std::string_view kModuleName = "KESTRINE";

// FNV-1a of the file's own name (not its directory), folded to 16 bits, so
// the location does not change with where the tree was built.
std::uint16_t file_group(std::string_view path) {
  std::size_t slash = path.find_last_of("/\\");
  if (slash != std::string_view::npos) path.remove_prefix(slash + 1);
  std::uint32_t hash = 2166136261u;
  for (char c : path) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
  return static_cast<std::uint16_t>((hash >> 16) ^ (hash & 0xFFFF));
}

}  // namespace

std::string code_location(const CallSite& site) {
  char text[10];
  std::snprintf(text, sizeof text, "%04X:%04X", file_group(site.file_name()),
                static_cast<unsigned>(site.line() & 0xFFFF));
  return text;
}

std::string error_report(ErrorNumber code, const CallSite& site) {
  std::string report(error_message(code));
  if (static_cast<std::uint16_t>(code) < 0x9400) {
    report += error_message(kInText);
    report += error_message(kModuleText);
    report += kModuleName;
    report += error_message(kAtAddressText);
    report += code_location(site);
  }
  return report;
}

}  // namespace kestrin
