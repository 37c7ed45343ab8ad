// SPDX-License-Identifier: MIT
// The key decoder on any bytes: however the bytes are split into reads, the
// keys are the same, and the pending bytes stay bounded.
#include <clocale>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "platform/keyboard/key_decoder.h"
#include "platform/keyboard/key_tables.h"

using namespace kestrin::platform;

namespace {

// The key strings of a few terminals and a Latin-1 reading of typed bytes.
struct Setups {
  KeyStrings strings[4];
  ByteCharset latin1;
  Setups() {
    const char* terms[] = {"xterm-256color", "st-256color", "rxvt-unicode-256color", "linux"};
    for (int i = 0; i < 4; ++i)
      strings[i] = key_strings_from_terminfo(read_terminal_capabilities(terms[i], false).keys);
    if (std::setlocale(LC_CTYPE, "en_US.ISO-8859-1") != nullptr)
      latin1 = locale_charset(read_terminal_capabilities("xterm-256color", false)).input;
    std::setlocale(LC_CTYPE, "C");
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const Setups setups;
  if (size < 1) return 0;
  std::size_t step = data[0] % 16 + 1;  // the first byte chooses the size of the reads
  int terminal = (data[0] >> 4) % 5;    // and the terminal: 4 is none
  bool latin1 = (data[0] & 0x80) != 0;
  std::span<const std::uint8_t> bytes(data + 1, size - 1);
  auto set_up = [&](KeyDecoder& decoder) {
    if (terminal < 4) decoder.key_strings = &setups.strings[terminal];
    if (latin1) decoder.charset = &setups.latin1;
  };

  KeyDecoder whole;
  set_up(whole);
  std::vector<DecodedKey> expected;
  decoder_bytes_in(whole, bytes, expected);
  decoder_timeout(whole, expected);

  KeyDecoder pieces;
  set_up(pieces);
  std::vector<DecodedKey> got;
  for (std::size_t at = 0; at < bytes.size(); at += step) {
    std::size_t n = bytes.size() - at < step ? bytes.size() - at : step;
    decoder_bytes_in(pieces, bytes.subspan(at, n), got);
    if (pieces.pending.size() > 4096 + 16) std::abort();
  }
  decoder_timeout(pieces, got);

  if (!whole.pending.empty() || !pieces.pending.empty()) std::abort();
  if (got.size() != expected.size()) std::abort();
  for (std::size_t i = 0; i < got.size(); ++i) {
    if (got[i].key != expected[i].key || got[i].unmappable != expected[i].unmappable) std::abort();
    // An ordinary key has a character; an extended one a scan code.
    if (!got[i].unmappable && got[i].key.character == 0 && got[i].key.scan == 0) std::abort();
  }
  return 0;
}
