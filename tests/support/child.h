// SPDX-License-Identifier: MIT
// Running a piece of a test in a forked child, for what changes the whole
// process (limits, the user, the working directory).
#pragma once

#include <functional>

namespace kestrin::testing {

// Runs `body` in a forked child and gives its exit status (or 1000 + signal).
// An exception out of `body` is status 201.
int in_child(const std::function<int()>& body);

// Turns the calling (child) process into the unprivileged user nobody.
bool become_nobody();

}  // namespace kestrin::testing
