// SPDX-License-Identifier: MIT
// complete_file_name on arbitrary names: only 64 and 68 may be raised, and
// every accepted path keeps the name rules in the part that was typed. The
// name rules are pure: the current directory is given, nothing of the host
// is touched.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "console/channel/file_name.h"

namespace {

// Each component holds a lower-case letter, so no typed (upper-cased)
// component can be mistaken for one of them.
const std::vector<std::string> working_components = {"tmp", "kestrin fuzz", "cwd"};
const kestrin::CurrentDrive drive{'C', working_components};

std::vector<std::string> split(std::string_view path) {
  std::vector<std::string> parts;
  std::string part;
  for (char c : path) {
    if (c == '\\' || c == '/') {
      parts.push_back(part);
      part.clear();
    } else {
      part += c;
    }
  }
  parts.push_back(part);
  return parts;
}

[[noreturn]] void fail(const char* why, std::string_view name, std::string_view path) {
  std::fprintf(stderr, "%s\nname: %.*s\npath: %.*s\n", why, static_cast<int>(name.size()),
               name.data(), static_cast<int>(path.size()), path.data());
  std::abort();
}

bool refused(char c) {
  return static_cast<unsigned char>(c) < 32 ||
         std::string_view("\"+,:;<=>[]|").find(c) != std::string_view::npos;
}

void check(std::string_view name, const kestrin::CompletedName& done) {
  std::string_view path = done.path;
  if (path.substr(0, 2) != "C:") fail("no drive C:", name, path);
  if (path.size() < 3 || (path[2] != '\\' && path[2] != '/')) fail("not absolute", name, path);
  std::vector<std::string> parts = split(path.substr(3));
  // The components handed on are the path's, the inherited ones first.
  std::vector<std::string> listed = done.components;
  if (done.trailing_separator || listed.empty()) listed.emplace_back();  // the root is "C:\"
  if (listed != parts) fail("components differ from the path", name, path);
  if (done.inherited > working_components.size()) fail("too many inherited", name, path);
  for (std::size_t i = 0; i < done.inherited; ++i)
    if (done.components[i] != working_components[i]) fail("inherited changed", name, path);
  // The inherited current directory, as far as ".." left it.
  std::size_t inherited = 0;
  std::size_t inherited_length = 0;
  while (inherited < working_components.size() && inherited < parts.size() &&
         parts[inherited] == working_components[inherited]) {
    inherited_length += 1 + parts[inherited].size();
    ++inherited;
  }
  if (path.size() - inherited_length > 129) fail("typed part over 129", name, path);
  for (std::size_t i = inherited; i < parts.size(); ++i) {
    const std::string& part = parts[i];
    if (part.empty()) {
      if (i + 1 != parts.size()) fail("empty component", name, path);
      continue;
    }
    if (part == "." || part == "..") fail("dot component left", name, path);
    std::size_t dot = part.find('.');
    std::size_t base = dot == std::string::npos ? part.size() : dot;
    if (base == 0 || base > 8) fail("base not 1-8", name, path);
    if (dot != std::string::npos) {
      if (part.find('.', dot + 1) != std::string::npos) fail("two dots", name, path);
      if (part.size() - dot - 1 > 3) fail("extension over 3", name, path);
    }
    for (char c : part) {
      if (refused(c)) fail("refused character", name, path);
      if (c >= 'a' && c <= 'z') fail("lower case", name, path);
      if ((c == '*' || c == '?') && !done.wildcard) fail("wildcard not marked", name, path);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view name(reinterpret_cast<const char*>(data), size);
  try {
    check(name, kestrin::complete_file_name(name, drive));
  } catch (const kestrin::RunError& error) {
    if (error.code != kestrin::kBadFileName && error.code != kestrin::kDeviceUnavailable)
      fail("unexpected error", name, "");
  }
  return 0;
}
