// SPDX-License-Identifier: MIT
#include "console/errors/run_error.h"

#include <gtest/gtest.h>

#include <string_view>

namespace kestrin {
namespace {

TEST(RunError, RaiseErrorThrowsCodeAndSite) {
  try {
    raise_error(kBadFileName);
    FAIL();
  } catch (const RunError& e) {
    EXPECT_EQ(e.code, kBadFileName);
    EXPECT_EQ(std::string_view(e.site.function_name()).find("TestBody") != std::string_view::npos,
              true);
  }
}

}  // namespace
}  // namespace kestrin
