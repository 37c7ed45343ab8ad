// SPDX-License-Identifier: MIT
#include "support/temp_dir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace kestrin::testing {

TempDir::TempDir() {
  // An array, not a pointer to a literal: mkdtemp overwrites the X's in place.
  char pattern[] = "/tmp/kestrin-test-XXXXXX";
  if (!mkdtemp(pattern)) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  // With an error code remove_all reports failure without throwing; an exception leaving a
  // destructor would end the process.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

const std::string& test_state_home() {
  static const TempDir home;
  return home.path();
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

void write_file(const std::string& path, const std::string& bytes) {
  // The temporary stream closes at the semicolon, so the bytes are flushed before returning.
  std::ofstream(path, std::ios::binary) << bytes;
}

}  // namespace kestrin::testing
