// SPDX-License-Identifier: MIT
// The terminal as every way out must give it back: static storage, touched
// by the handlers only with write and tcsetattr.
#include "platform/process/terminal_give_back.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "platform/base/retry.h"

namespace kestrin::platform {

namespace {

constexpr std::size_t kGiveBackRoom = 256;

struct GiveBack {
  int fd = -1;
  termios found{};
  volatile sig_atomic_t taken = 0;
  // Two strings: the next one is written while a handler may read the other.
  char bytes[2][kGiveBackRoom];
  std::size_t length[2] = {0, 0};
  volatile sig_atomic_t current = 0;
};
GiveBack give_back;

}  // namespace

void note_terminal_taken(int fd, const termios& found) {
  give_back.taken = 0;
  give_back.fd = fd;
  give_back.found = found;
  std::atomic_signal_fence(std::memory_order_release);
  give_back.taken = 1;
}

void note_give_back_bytes(std::string_view bytes) {
  int next = 1 - give_back.current;
  std::size_t length = bytes.size() < kGiveBackRoom ? bytes.size() : kGiveBackRoom;
  std::memcpy(give_back.bytes[next], bytes.data(), length);
  give_back.length[next] = length;
  std::atomic_signal_fence(std::memory_order_release);  // the string before the switch
  give_back.current = next;
}

bool terminal_taken() {
  return give_back.taken != 0;
}

void give_back_terminal(int when) {
  if (give_back.taken == 0) return;
  int saved_errno = errno;
  int which = give_back.current;
  std::atomic_signal_fence(std::memory_order_acquire);
  const char* p = give_back.bytes[which];
  const char* end = p + give_back.length[which];
  while (p < end) {
    ssize_t wrote = retry_write(give_back.fd, p, static_cast<std::size_t>(end - p));
    if (wrote <= 0) break;  // a terminal that is gone takes nothing more
    p += wrote;
  }
  while (tcsetattr(give_back.fd, when, &give_back.found) < 0 && errno == EINTR) continue;
  give_back.taken = 0;
  errno = saved_errno;
}

}  // namespace kestrin::platform
