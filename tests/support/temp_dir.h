// SPDX-License-Identifier: MIT
// A fresh directory under /tmp for one test, removed with everything in it.
#pragma once

#include <string>

namespace kestrin::testing {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// The state directory every program the tests start is given
// (XDG_STATE_HOME), unless the test sets its own: one for each test process,
// made when first asked for, so that no run keeps files in the home of the
// user running the tests.
const std::string& test_state_home();

// The whole content of a file, or "" when it cannot be read.
std::string read_file(const std::string& path);
void write_file(const std::string& path, const std::string& bytes);

}  // namespace kestrin::testing
