// SPDX-License-Identifier: MIT
// The keyboard reader: takes bytes from the terminal on standard input
// through the one wait, lets the Esc wait pass when a key is left incomplete,
// and hands out the decoder's keys in the order typed.
#include "platform/keyboard/keyboard.h"

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <deque>

#include "platform/base/retry.h"
#include "platform/process/key_wait.h"

namespace kestrin::platform {

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kEscWait = std::chrono::milliseconds(25);

struct Keyboard {
  bool opened = false;
  int fd = -1;  // the terminal on standard input, or -1: no keyboard (or gone)
  KeyDecoder decoder;
  std::deque<DecodedKey> keys;
  Clock::time_point last_bytes;
};
Keyboard keyboard;

void take_bytes(std::span<const std::uint8_t> bytes) {
  std::vector<DecodedKey> out;
  decoder_bytes_in(keyboard.decoder, bytes, out);
  keyboard.keys.insert(keyboard.keys.end(), out.begin(), out.end());
  keyboard.last_bytes = Clock::now();
}

void open_keyboard() {
  if (keyboard.opened) return;
  keyboard.opened = true;
  keyboard.fd = isatty(STDIN_FILENO) == 1 ? STDIN_FILENO : -1;
  std::vector<std::uint8_t> ahead = take_read_ahead();
  if (!ahead.empty()) take_bytes(ahead);
}

void take_timeout() {
  std::vector<DecodedKey> out;
  decoder_timeout(keyboard.decoder, out);
  keyboard.keys.insert(keyboard.keys.end(), out.begin(), out.end());
}

enum class Got { bytes, nothing, event };

// Waits up to timeout_ms (-1: for ever) for the terminal to be readable or
// for a display event, then reads what is there. A terminal that is gone
// (end of input, hang-up, read error) leaves no keyboard.
Got read_terminal(int timeout_ms) {
  if (keyboard.fd < 0) return Got::nothing;
  WaitOutcome outcome = wait_for_keyboard(keyboard.fd, timeout_ms);
  if (outcome.input) {
    std::uint8_t buffer[512];
    ssize_t got = retry_read(keyboard.fd, buffer, sizeof buffer);
    if (got > 0) {
      take_bytes({buffer, static_cast<std::size_t>(got)});
      return Got::bytes;
    }
    if (got == 0 || errno != EAGAIN) keyboard.fd = -1;
  }
  return outcome.event ? Got::event : Got::nothing;
}

}  // namespace

std::optional<PcKey> keyboard_read(bool wait) {
  open_keyboard();
  for (;;) {
    if (!keyboard.keys.empty()) {
      DecodedKey next = keyboard.keys.front();
      keyboard.keys.pop_front();
      return next.unmappable ? kUnmappableKey : next.key;
    }
    Got got = read_terminal(0);
    if (got == Got::bytes) continue;
    if (got == Got::event) return std::nullopt;  // the caller presents, then asks again
    if (decoder_has_pending(keyboard.decoder)) {
      auto left = kEscWait - (Clock::now() - keyboard.last_bytes);
      if (left <= Clock::duration::zero() || keyboard.fd < 0) {
        take_timeout();
        continue;
      }
      if (!wait) return std::nullopt;
      auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
      if (read_terminal(static_cast<int>(ms)) == Got::event) return std::nullopt;
      continue;
    }
    if (!wait || keyboard.fd < 0) return std::nullopt;
    if (read_terminal(-1) == Got::event) return std::nullopt;
  }
}

void keyboard_use(const KeyStrings* key_strings, const ByteCharset* charset) {
  keyboard.decoder.key_strings = key_strings;
  keyboard.decoder.charset = charset;
}

bool keyboard_gone() {
  open_keyboard();
  return keyboard.fd < 0;
}

void keyboard_discard() {
  open_keyboard();
  while (read_terminal(0) != Got::nothing) continue;
  take_timeout();
  keyboard.keys.clear();
}

void keyboard_feed(std::span<const std::uint8_t> bytes) {
  open_keyboard();
  take_bytes(bytes);
}

}  // namespace kestrin::platform
