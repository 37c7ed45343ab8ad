// SPDX-License-Identifier: MIT
// The key decoder: terminal bytes become the keys a PC keyboard BIOS reports.
//
// A pure state machine over the bytes that terminals send (xterm, VTE, rxvt,
// tmux/screen and the Linux console forms), the terminal's own key strings
// and the charset of typed bytes; the reader (keyboard.cpp) feeds it.
#include "platform/keyboard/key_decoder.h"

#include <cstring>
#include <optional>

#include "platform/charset/code_page_437.h"
#include "platform/keyboard/key_tables.h"
#include "platform/keyboard/scan_codes.h"

namespace kestrin::platform {

namespace {

// Longer sequences are cut here, so that a broken one cannot grow the
// pending bytes for ever; the cut falls at the same byte however the bytes
// were split into reads.
constexpr std::size_t kMaxSequenceLength = 64;
constexpr std::size_t kMaxStringLength = 4096;

// ---------------------------------------------------------------------------
// One step of the decoder over the bytes p[0..n)

struct Step {
  std::size_t used;  // 0: incomplete, wait for more bytes
  bool has_key;
  DecodedKey key;
};
constexpr Step kNeedMore{0, false, {}};
Step emit(std::size_t used, PcKey key) {
  return {used, true, {key, false}};
}
Step unmappable(std::size_t used) {
  return {used, true, {{0, 0}, true}};
}
Step drop(std::size_t used) {
  return {used, false, {}};
}

bool is_final(std::uint8_t c) {
  return c >= 0x40 && c <= 0x7E;
}

// Parameters "n;m" of a CSI or SS3 sequence; false for any other parameter
// syntax (private markers, sub-parameters), which no key uses.
bool parse_parameters(const std::uint8_t* p, std::size_t n, int (&out)[2], int& count) {
  out[0] = out[1] = 0;
  count = 0;
  if (n == 0) return true;
  count = 1;
  for (std::size_t i = 0; i < n; ++i) {
    if (p[i] == ';') {
      if (count == 2) return false;
      ++count;
    } else if (p[i] >= '0' && p[i] <= '9') {
      int& value = out[count - 1];
      if (value < 10000) value = value * 10 + (p[i] - '0');
    } else {
      return false;
    }
  }
  return true;
}

// "ESC [" seen at p[0..1].
Step decode_csi(const std::uint8_t* p, std::size_t n, bool at_timeout) {
  if (n > 2 && p[2] == '[') {  // Linux console F1-F5: "ESC [[A" .. "ESC [[E"
    if (n == 3) return at_timeout ? emit(3, kUnknown) : kNeedMore;
    if (p[3] >= 'A' && p[3] <= 'E')
      return emit(4, named(static_cast<Named>(kF1 + p[3] - 'A'), Modifier::plain));
    return is_final(p[3]) ? emit(4, kUnknown) : emit(3, kUnknown);
  }
  std::size_t limit = n < kMaxSequenceLength ? n : kMaxSequenceLength;
  std::size_t i = 2;
  while (i < limit && p[i] >= 0x30 && p[i] <= 0x3F) ++i;
  std::size_t parameters_end = i;
  // rxvt ends shifted editing keys with '$' ("ESC [2$"), an intermediate byte
  // in the standard syntax; right after a number it is taken as the final.
  bool rxvt_shift = i < limit && p[i] == '$' && parameters_end > 2;
  if (!rxvt_shift)
    while (i < limit && p[i] >= 0x20 && p[i] <= 0x2F) ++i;
  if (i == kMaxSequenceLength) return emit(i, kUnknown);
  if (i == n) return at_timeout ? emit(n, kUnknown) : kNeedMore;
  if (!rxvt_shift && !is_final(p[i])) return emit(i, kUnknown);  // broken off: keep the rest
  std::size_t used = i + 1;
  if (i != parameters_end && !rxvt_shift) return emit(used, kUnknown);
  std::uint8_t final_byte = p[i];

  int parameter[2];
  int count = 0;
  if (!parse_parameters(p + 2, parameters_end - 2, parameter, count)) return emit(used, kUnknown);
  Named which;
  switch (final_byte) {
    case '~':
      if (!tilde_key(parameter[0], which)) return emit(used, kUnknown);
      return emit(used, named(which, modifier_from_parameter(count == 2 ? parameter[1] : 1)));
    case '^':
    case '@':
      if (!tilde_key(parameter[0], which)) return emit(used, kUnknown);
      return emit(used, named(which, Modifier::ctrl));
    case '$':
      if (!tilde_key(parameter[0], which)) return emit(used, kUnknown);
      return emit(used, named(which, Modifier::shift));
    case 'Z':
      return emit(used, {0, scan::kTab});  // Shift+Tab
    default:
      break;
  }
  // A cursor position report ("ESC [row;colR") arriving late; it looks like
  // Shift/Ctrl+F3 in xterm's form, which has no use here.
  if (final_byte == 'R' && count == 2) return drop(used);
  // st outside keypad mode sends editing keys as the editing commands they
  // name: Insert "ESC [4h", Delete "ESC [P", Ctrl+End "ESC [J", and with
  // Shift "ESC [4l", "ESC [2K", Home "ESC [2J", End "ESC [K".
  if (count <= 1) {
    int number = count == 0 ? 0 : parameter[0];
    if ((final_byte == 'h' || final_byte == 'l') && number == 4)
      return emit(used, named(kInsert, Modifier::plain));
    if (final_byte == 'P' && count == 0) return emit(used, named(kDelete, Modifier::plain));
    if (final_byte == 'J' && number == 0) return emit(used, named(kEnd, Modifier::ctrl));
    if (final_byte == 'J' && number == 2) return emit(used, named(kHome, Modifier::plain));
    if (final_byte == 'K' && number == 0) return emit(used, named(kEnd, Modifier::plain));
    if (final_byte == 'K' && number == 2) return emit(used, named(kDelete, Modifier::plain));
  }
  if (letter_key(final_byte, which))
    return emit(used, named(which, modifier_from_parameter(count == 2 ? parameter[1] : 1)));
  if (count == 0 && rxvt_arrow(final_byte, which)) return emit(used, named(which, Modifier::shift));
  return emit(used, kUnknown);
}

// "ESC O" seen at p[0..1].
Step decode_ss3(const std::uint8_t* p, std::size_t n, bool at_timeout) {
  if (n == 2) return at_timeout ? emit(2, {0, alt_scan('O')}) : kNeedMore;
  std::size_t limit = n < kMaxSequenceLength ? n : kMaxSequenceLength;
  std::size_t i = 2;
  while (i < limit && ((p[i] >= '0' && p[i] <= '9') || p[i] == ';')) ++i;
  if (i == kMaxSequenceLength) return emit(i, kUnknown);
  if (i == n) return at_timeout ? emit(n, kUnknown) : kNeedMore;
  if (!is_final(p[i])) return emit(i, kUnknown);
  std::size_t used = i + 1;
  std::uint8_t final_byte = p[i];
  int parameter[2];
  int count = 0;
  parse_parameters(p + 2, i - 2, parameter, count);
  int modifier = count == 0 ? 1 : parameter[count - 1];
  Named which;
  if (letter_key(final_byte, which))
    return emit(used, named(which, modifier_from_parameter(modifier)));
  if (rxvt_arrow(final_byte, which)) return emit(used, named(which, Modifier::ctrl));
  // The keypad in application mode.
  if (final_byte == 'M') return emit(used, ordinary(13));
  if (final_byte >= 'j' && final_byte <= 'y') {
    static constexpr char kKeypad[] = "*+,-./0123456789";
    return emit(used, ordinary(static_cast<std::uint8_t>(kKeypad[final_byte - 'j'])));
  }
  if (final_byte == 'X') return emit(used, ordinary('='));
  return emit(used, kUnknown);
}

// OSC, DCS, APC, PM and SOS strings: "ESC ]" etc. up to BEL or ST (ESC \).
Step decode_string(const std::uint8_t* p, std::size_t n, bool at_timeout) {
  if (n == 2) return at_timeout ? emit(2, {0, alt_scan(p[1])}) : kNeedMore;
  std::size_t limit = n < kMaxStringLength ? n : kMaxStringLength;
  for (std::size_t i = 2; i < limit; ++i) {
    if (p[i] == 7 || p[i] == 0x18 || p[i] == 0x1A) return emit(i + 1, kUnknown);
    if (p[i] == kEsc) {
      if (i + 1 == n) return at_timeout ? emit(n, kUnknown) : kNeedMore;
      return emit(p[i + 1] == '\\' ? i + 2 : i, kUnknown);
    }
  }
  if (limit == kMaxStringLength) return emit(limit, kUnknown);
  return at_timeout ? emit(n, kUnknown) : kNeedMore;
}

// UTF-8: the code page 437 code of the character, or unmappable.
Step decode_utf8(const std::uint8_t* p, std::size_t n, bool at_timeout) {
  std::uint8_t lead = p[0];
  std::size_t length;
  char32_t c;
  std::uint8_t low = 0x80, high = 0xBF;  // range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, c = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, c = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;   // overlong
    if (lead == 0xED) high = 0x9F;  // surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, c = lead & 0x07;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return unmappable(1);
  }
  for (std::size_t i = 1; i < length; ++i) {
    if (i == n) return at_timeout ? unmappable(n) : kNeedMore;
    std::uint8_t lo = i == 1 ? low : 0x80, hi = i == 1 ? high : 0xBF;
    if (p[i] < lo || p[i] > hi) return unmappable(i);  // the stray byte starts afresh
    c = (c << 6) | (p[i] & 0x3F);
  }
  if (std::optional<std::uint8_t> code = code_from_unicode(c)) return emit(length, {*code, 0});
  return unmappable(length);
}

// The terminal's own key strings: the longest that the bytes start with; more
// bytes are awaited while they could still become a longer one.
std::optional<Step> match_key_string(const KeyStrings& strings, const std::uint8_t* p,
                                     std::size_t n, bool at_timeout) {
  const KeyString* best = nullptr;
  bool could_grow = false;
  for (const KeyString& s : strings) {
    std::size_t length = s.bytes.size();
    std::size_t common = length < n ? length : n;
    if (std::memcmp(p, s.bytes.data(), common) != 0) continue;
    if (length <= n) {
      if (best == nullptr || length > best->bytes.size()) best = &s;
    } else {
      could_grow = true;
    }
  }
  if (could_grow && !at_timeout) return kNeedMore;
  if (best != nullptr) return emit(best->bytes.size(), best->key);
  return std::nullopt;
}

Step decode_byte_charset(const ByteCharset& charset, std::uint8_t c) {
  std::int16_t code = charset.byte_code[c];
  if (code < 0) return unmappable(1);
  return emit(1, {static_cast<std::uint8_t>(code), 0});
}

Step decode_one(const KeyDecoder& decoder, const std::uint8_t* p, std::size_t n, bool at_timeout) {
  std::uint8_t c = p[0];
  if (c >= 0x80) {
    if (decoder.charset != nullptr && !decoder.charset->utf8)
      return decode_byte_charset(*decoder.charset, c);
    return decode_utf8(p, n, at_timeout);
  }
  if (c != kEsc) return emit(1, ordinary(c));
  if (decoder.key_strings != nullptr)
    if (std::optional<Step> step = match_key_string(*decoder.key_strings, p, n, at_timeout))
      return *step;
  if (n == 1) return at_timeout ? emit(1, kEscKey) : kNeedMore;
  std::uint8_t next = p[1];
  switch (next) {
    case '[':
      return n == 2 ? (at_timeout ? emit(2, {0, alt_scan('[')}) : kNeedMore)
                    : decode_csi(p, n, at_timeout);
    case 'O':
      return decode_ss3(p, n, at_timeout);
    case ']':
    case 'P':
    case '_':
    case '^':
    case 'X':
      return decode_string(p, n, at_timeout);
    case kEsc: {
      // rxvt sends Alt with a cursor key as Esc before the key's sequence.
      if (n == 2) return at_timeout ? emit(1, kEscKey) : kNeedMore;
      if (p[2] != '[' && p[2] != 'O') return emit(1, kEscKey);
      Step inner = decode_one(decoder, p + 1, n - 1, at_timeout);
      if (inner.used == 0) return kNeedMore;
      return emit(inner.used + 1, kUnknown);
    }
    case 8:
    case 127:
      return emit(2, {0, scan::kBackspace});  // Alt+Backspace
    case 9:
      return emit(2, {0, scan::kAltTab});
    case 13:
      return emit(2, {0, scan::kEnter});  // Alt+Enter
    default:
      break;
  }
  if (next >= 0x20 && next < 0x7F) return emit(2, {0, alt_scan(next)});
  if (next < 0x20) return emit(2, kUnknown);  // Alt with a control key
  return emit(1, kEscKey);                    // Esc, then a UTF-8 character
}

void run(KeyDecoder& decoder, bool at_timeout, std::vector<DecodedKey>& out) {
  std::size_t offset = 0;
  const std::vector<std::uint8_t>& bytes = decoder.pending;
  while (offset < bytes.size()) {
    Step step = decode_one(decoder, bytes.data() + offset, bytes.size() - offset, at_timeout);
    if (step.used == 0) break;
    if (step.has_key) out.push_back(step.key);
    offset += step.used;
  }
  decoder.pending.erase(decoder.pending.begin(),
                        decoder.pending.begin() + static_cast<long>(offset));
}

}  // namespace

void decoder_bytes_in(KeyDecoder& decoder, std::span<const std::uint8_t> bytes,
                      std::vector<DecodedKey>& out) {
  decoder.pending.insert(decoder.pending.end(), bytes.begin(), bytes.end());
  run(decoder, false, out);
}

void decoder_timeout(KeyDecoder& decoder, std::vector<DecodedKey>& out) {
  run(decoder, true, out);
}

bool decoder_has_pending(const KeyDecoder& decoder) {
  return !decoder.pending.empty();
}

}  // namespace kestrin::platform
