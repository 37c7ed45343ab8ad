// SPDX-License-Identifier: MIT
#include "support/child.h"

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kestrin::testing {

// Runs a test body in a forked process that leaves through _exit, skipping exit handlers and
// buffers copied from the parent; become_nobody changes groups first, while it still has the
// right.
int in_child(const std::function<int()>& body) {
  pid_t pid = fork();
  if (pid == 0) {
    int status = 200;
    try {
      status = body();
    } catch (...) {
      status = 201;
    }
    _exit(status);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
}

bool become_nobody() {
  gid_t none[] = {65534};
  return setgroups(1, none) == 0 && setgid(65534) == 0 && setuid(65534) == 0;
}

}  // namespace kestrin::testing
