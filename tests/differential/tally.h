// SPDX-License-Identifier: MIT
// Counts the cases and the differences of one operation against a
// reference; shows the first few differences and prints the count.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

namespace kestrin::testing {

class Tally {
 public:
  // `reference` names what the cases are compared with ("the x87", "MPFR").
  Tally(const char* name, const char* reference)
      : name_(name), reference_(reference), start_(std::chrono::steady_clock::now()) {}
  ~Tally() {
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    std::printf("%s: %lld cases against %s, %lld differences, %.1f s\n", name_,
                static_cast<long long>(cases_), reference_, static_cast<long long>(differences_),
                seconds);
    EXPECT_EQ(differences_, 0) << name_ << " of " << cases_;
  }
  Tally(const Tally&) = delete;
  Tally& operator=(const Tally&) = delete;
  void check(bool same, const std::string& what) {
    ++cases_;
    if (!same && ++differences_ <= 10) ADD_FAILURE() << name_ << ": " << what;
  }

 private:
  const char* name_;
  const char* reference_;
  std::chrono::steady_clock::time_point start_;
  std::int64_t cases_ = 0, differences_ = 0;
};

}  // namespace kestrin::testing
