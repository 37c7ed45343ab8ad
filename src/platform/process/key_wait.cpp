// SPDX-License-Identifier: MIT
// The one wait for keyboard events: a poll on the terminal and on a pipe
// that the SIGWINCH and SIGCONT handlers write into.
#include "platform/process/key_wait.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/base/retry.h"

namespace kestrin::platform {

namespace {

int wake_pipe[2] = {-1, -1};
volatile sig_atomic_t resized = 0;
volatile sig_atomic_t continued = 0;
volatile sig_atomic_t interrupted = 0;
std::vector<std::uint8_t> read_ahead;

void wake() {
  if (wake_pipe[1] < 0) return;
  int saved_errno = errno;
  char byte = 0;
  // A full pipe already holds a wake-up, so a failed write loses nothing.
  static_cast<void>(retry_write(wake_pipe[1], &byte, 1));
  errno = saved_errno;
}

void on_resize(int) {
  resized = 1;
  wake();
}

void on_continue(int) {
  continued = 1;
  wake();
}

void on_interrupt(int) {
  interrupted = 1;
  wake();
}

void drain_pipe() {
  char bytes[64];
  while (retry_read(wake_pipe[0], bytes, sizeof bytes) > 0) continue;
}

}  // namespace

void key_wait_start() {
  if (wake_pipe[0] >= 0) return;
  if (pipe2(wake_pipe, O_CLOEXEC | O_NONBLOCK) != 0) wake_pipe[0] = wake_pipe[1] = -1;
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  action.sa_handler = on_resize;
  sigaction(SIGWINCH, &action, nullptr);
  action.sa_handler = on_continue;
  sigaction(SIGCONT, &action, nullptr);
}

WaitOutcome wait_for_keyboard(int fd, int timeout_ms) {
  pollfd pollers[2] = {{fd, POLLIN, 0}, {wake_pipe[0], POLLIN, 0}};
  int ready = poll(pollers, 2, timeout_ms);
  if (ready < 0) return {false, errno == EINTR};  // a signal without a byte yet: look again
  WaitOutcome outcome{pollers[0].revents != 0, pollers[1].revents != 0};
  if (outcome.event) drain_pipe();
  return outcome;
}

void key_wait_interrupt_as_break() {
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  sigemptyset(&action.sa_mask);
  action.sa_handler = on_interrupt;
  sigaction(SIGINT, &action, nullptr);
}

bool take_interrupt() {
  if (interrupted == 0) return false;
  interrupted = 0;
  return true;
}

TerminalEvents take_terminal_events() {
  TerminalEvents events{resized != 0, continued != 0};
  if (events.resized) resized = 0;
  if (events.continued) continued = 0;
  return events;
}

void keep_read_ahead(std::span<const std::uint8_t> bytes) {
  read_ahead.insert(read_ahead.end(), bytes.begin(), bytes.end());
}

std::vector<std::uint8_t> take_read_ahead() {
  std::vector<std::uint8_t> bytes;
  bytes.swap(read_ahead);
  return bytes;
}

}  // namespace kestrin::platform
