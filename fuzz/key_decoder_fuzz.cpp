// The key decoder on any bytes: however the bytes are split into reads, the
// keys are the same, and the pending bytes stay bounded.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "platform/keyboard.h"

using kestrin::platform::DecodedKey;
using kestrin::platform::KeyDecoder;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  std::size_t step = data[0] % 16 + 1;  // the first byte chooses the size of the reads
  std::span<const std::uint8_t> bytes(data + 1, size - 1);

  KeyDecoder whole;
  std::vector<DecodedKey> expected;
  kestrin::platform::decoder_bytes_in(whole, bytes, expected);
  kestrin::platform::decoder_timeout(whole, expected);

  KeyDecoder pieces;
  std::vector<DecodedKey> got;
  for (std::size_t at = 0; at < bytes.size(); at += step) {
    std::size_t n = bytes.size() - at < step ? bytes.size() - at : step;
    kestrin::platform::decoder_bytes_in(pieces, bytes.subspan(at, n), got);
    if (pieces.pending.size() > 4096 + 16) std::abort();
  }
  kestrin::platform::decoder_timeout(pieces, got);

  if (!whole.pending.empty() || !pieces.pending.empty()) std::abort();
  if (got.size() != expected.size()) std::abort();
  for (std::size_t i = 0; i < got.size(); ++i) {
    if (got[i].key != expected[i].key || got[i].unmappable != expected[i].unmappable) std::abort();
    // An ordinary key has a character; an extended one a scan code.
    if (!got[i].unmappable && got[i].key.character == 0 && got[i].key.scan == 0) std::abort();
  }
  return 0;
}
