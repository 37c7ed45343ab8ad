// STUB: replaced by the keyboard implementation.
#include "platform/keyboard.h"
namespace kestrin::platform {
// Yields no keys: a read returns empty at once, even when told to wait, and bytes handed in are
// dropped.
std::optional<PcKey> keyboard_read(bool) { return std::nullopt; }
void keyboard_discard() {}
void keyboard_feed(std::span<const std::uint8_t>) {}
void decoder_bytes_in(KeyDecoder&, std::span<const std::uint8_t>, std::vector<DecodedKey>&) {}
void decoder_timeout(KeyDecoder&, std::vector<DecodedKey>&) {}
// Depends only on what callers put in pending themselves; neither decoder function above changes
// it.
bool decoder_has_pending(const KeyDecoder& d) { return !d.pending.empty(); }
}  // namespace kestrin::platform
