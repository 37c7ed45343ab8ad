// SPDX-License-Identifier: MIT
// The key decoder: terminal bytes become the keys a PC keyboard BIOS reports.
//
// A pure state machine over the bytes that terminals send (xterm, VTE, rxvt,
// tmux/screen and the Linux console forms), the terminal's own key strings
// and the charset of typed bytes; the reader (keyboard.cpp) feeds it.
#include "platform/key_decoder.h"

#include <cstring>
#include <optional>

#include "platform/code_page_437.h"

namespace kestrin::platform {

namespace {

// ---------------------------------------------------------------------------
// PC scan codes

constexpr std::uint8_t kEsc = 27;
// Every escape sequence we do not know; outside the scan codes the console
// gives editing meaning to, and outside the PC's own keys.
constexpr std::uint8_t kUnknownScan = 255;
// Longer sequences are cut here, so that a broken one cannot grow the
// pending bytes for ever; the cut falls at the same byte however the bytes
// were split into reads.
constexpr std::size_t kMaxSequenceLength = 64;
constexpr std::size_t kMaxStringLength = 4096;

// A named key and its PC scan code alone, with Shift, with Ctrl, with Alt.
// The PC reports Shift with the grey cursor keys as the plain key.
struct NamedKey {
  std::uint8_t plain, shift, ctrl, alt;
};
enum Named : std::uint8_t {
  kUp,
  kDown,
  kRight,
  kLeft,
  kHome,
  kEnd,
  kPageUp,
  kPageDown,
  kInsert,
  kDelete,
  kBegin,
  kF1,
  kF2,
  kF3,
  kF4,
  kF5,
  kF6,
  kF7,
  kF8,
  kF9,
  kF10,
  kF11,
  kF12,
};
constexpr NamedKey kNamedKeys[] = {
    {72, 72, 141, 152},           // Up
    {80, 80, 145, 160},           // Down
    {77, 77, 116, 157},           // Right
    {75, 75, 115, 155},           // Left
    {71, 71, 119, 151},           // Home
    {79, 79, 117, 159},           // End
    {73, 73, 132, 153},           // PgUp
    {81, 81, 118, 161},           // PgDn
    {82, 82, 146, 162},           // Insert
    {83, 83, 147, 163},           // Delete
    {76, 76, 143, kUnknownScan},  // keypad 5 without Num Lock
    {59, 84, 94, 104},           {60, 85, 95, 105},  {61, 86, 96, 106},    {62, 87, 97, 107},
    {63, 88, 98, 108},           {64, 89, 99, 109},  {65, 90, 100, 110},   {66, 91, 101, 111},
    {67, 92, 102, 112},          {68, 93, 103, 113}, {133, 135, 137, 139}, {134, 136, 138, 140},
};

enum class Modifier { plain, shift, ctrl, alt };

// The xterm modifier parameter: 1 + (1 Shift, 2 Alt, 4 Ctrl, 8 Meta).
Modifier modifier_from_parameter(int parameter) {
  int bits = parameter > 1 ? parameter - 1 : 0;
  if ((bits & 4) != 0) return Modifier::ctrl;
  if ((bits & (2 | 8)) != 0) return Modifier::alt;
  if ((bits & 1) != 0) return Modifier::shift;
  return Modifier::plain;
}

PcKey named(Named which, Modifier modifier) {
  const NamedKey& k = kNamedKeys[which];
  switch (modifier) {
    case Modifier::shift:
      return {0, k.shift};
    case Modifier::ctrl:
      return {0, k.ctrl};
    case Modifier::alt:
      return {0, k.alt};
    case Modifier::plain:
      break;
  }
  return {0, k.plain};
}

constexpr PcKey kUnknown{0, kUnknownScan};

// Alt with a printable key: the PC's Alt scan code of that key (letters and
// their shifted forms alike), or the unknown code.
std::uint8_t alt_scan(std::uint8_t c) {
  static constexpr char kShifted[] = "!@#$%^&*()_+{}:\"~|<>?";
  static constexpr char kBase[] = "1234567890-=[];'`\\,./";
  for (int i = 0; kShifted[i] != 0; ++i)
    if (c == static_cast<std::uint8_t>(kShifted[i])) c = static_cast<std::uint8_t>(kBase[i]);
  if (c >= 'A' && c <= 'Z') c = static_cast<std::uint8_t>(c - 'A' + 'a');
  static constexpr char kRows[][11] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
  static constexpr std::uint8_t kRowStart[] = {16, 30, 44};
  for (int row = 0; row < 3; ++row)
    for (int i = 0; kRows[row][i] != 0; ++i)
      if (c == static_cast<std::uint8_t>(kRows[row][i]))
        return static_cast<std::uint8_t>(kRowStart[row] + i);
  if (c >= '1' && c <= '9') return static_cast<std::uint8_t>(120 + (c - '1'));
  switch (c) {
    case '0':
      return 129;
    case '-':
      return 130;
    case '=':
      return 131;
    case '[':
      return 26;
    case ']':
      return 27;
    case ';':
      return 39;
    case '\'':
      return 40;
    case '`':
      return 41;
    case '\\':
      return 43;
    case ',':
      return 51;
    case '.':
      return 52;
    case '/':
      return 53;
    default:
      return kUnknownScan;
  }
}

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

PcKey ordinary(std::uint8_t c) {
  switch (c) {
    case 0:
      return {0, 3};  // Ctrl-@ is an extended key on the PC
    case 8:
    case 127:
      return {8, 14};  // Backspace, whichever byte the terminal sends
    case 9:
      return {9, 15};
    case 13:
      return {13, 28};
    default:
      return {c, 0};
  }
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

// Keys numbered "CSI n ~" (VT220 style; 7 and 8 are the rxvt Home and End).
bool tilde_key(int number, Named& which) {
  switch (number) {
    case 1:
    case 7:
      which = kHome;
      return true;
    case 2:
      which = kInsert;
      return true;
    case 3:
      which = kDelete;
      return true;
    case 4:
    case 8:
      which = kEnd;
      return true;
    case 5:
      which = kPageUp;
      return true;
    case 6:
      which = kPageDown;
      return true;
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
      which = static_cast<Named>(kF1 + number - 11);
      return true;
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
      which = static_cast<Named>(kF6 + number - 17);
      return true;
    case 23:
      which = kF11;
      return true;
    case 24:
      which = kF12;
      return true;
    default:
      return false;
  }
}

// Final letters shared by CSI and SS3 ("ESC [A", "ESC OA", "ESC [1;5A").
bool letter_key(std::uint8_t final_byte, Named& which) {
  switch (final_byte) {
    case 'A':
      which = kUp;
      return true;
    case 'B':
      which = kDown;
      return true;
    case 'C':
      which = kRight;
      return true;
    case 'D':
      which = kLeft;
      return true;
    case 'H':
      which = kHome;
      return true;
    case 'F':
      which = kEnd;
      return true;
    case 'E':
    case 'G':
      which = kBegin;
      return true;
    case 'P':
      which = kF1;
      return true;
    case 'Q':
      which = kF2;
      return true;
    case 'R':
      which = kF3;
      return true;
    case 'S':
      which = kF4;
      return true;
    default:
      return false;
  }
}

// rxvt's lowercase arrows: "ESC [a" is Shift+Up, "ESC Oa" Ctrl+Up.
bool rxvt_arrow(std::uint8_t final_byte, Named& which) {
  if (final_byte < 'a' || final_byte > 'd') return false;
  which = static_cast<Named>(kUp + (final_byte - 'a'));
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
      return emit(used, {0, 15});  // Shift+Tab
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

// The keypad in application mode: "ESC O" and this final byte.
std::optional<std::uint8_t> keypad_character(std::uint8_t final_byte) {
  if (final_byte == 'M') return 13;
  if (final_byte >= 'j' && final_byte <= 'y') {
    static constexpr char kKeypad[] = "*+,-./0123456789";
    return static_cast<std::uint8_t>(kKeypad[final_byte - 'j']);
  }
  if (final_byte == 'X') return '=';
  return std::nullopt;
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
  if (std::optional<std::uint8_t> c = keypad_character(final_byte)) return emit(used, ordinary(*c));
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
  if (n == 1) return at_timeout ? emit(1, {kEsc, 1}) : kNeedMore;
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
      if (n == 2) return at_timeout ? emit(1, {kEsc, 1}) : kNeedMore;
      if (p[2] != '[' && p[2] != 'O') return emit(1, {kEsc, 1});
      Step inner = decode_one(decoder, p + 1, n - 1, at_timeout);
      if (inner.used == 0) return kNeedMore;
      return emit(inner.used + 1, kUnknown);
    }
    case 8:
    case 127:
      return emit(2, {0, 14});  // Alt+Backspace
    case 9:
      return emit(2, {0, 165});
    case 13:
      return emit(2, {0, 28});
    default:
      break;
  }
  if (next >= 0x20 && next < 0x7F) return emit(2, {0, alt_scan(next)});
  if (next < 0x20) return emit(2, kUnknown);  // Alt with a control key
  return emit(1, {kEsc, 1});                  // Esc, then a UTF-8 character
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

struct TerminfoName {
  const char* name;
  Named which;
  Modifier modifier;
};
constexpr TerminfoName kTerminfoNames[] = {
    {"kich1", kInsert, Modifier::plain}, {"kdch1", kDelete, Modifier::plain},
    {"khome", kHome, Modifier::plain},   {"kend", kEnd, Modifier::plain},
    {"kcuu1", kUp, Modifier::plain},     {"kcud1", kDown, Modifier::plain},
    {"kcub1", kLeft, Modifier::plain},   {"kcuf1", kRight, Modifier::plain},
    {"knp", kPageDown, Modifier::plain}, {"kpp", kPageUp, Modifier::plain},
    {"kb2", kBegin, Modifier::plain},    {"kf1", kF1, Modifier::plain},
    {"kf2", kF2, Modifier::plain},       {"kf3", kF3, Modifier::plain},
    {"kf4", kF4, Modifier::plain},       {"kf5", kF5, Modifier::plain},
    {"kf6", kF6, Modifier::plain},       {"kf7", kF7, Modifier::plain},
    {"kf8", kF8, Modifier::plain},       {"kf9", kF9, Modifier::plain},
    {"kf10", kF10, Modifier::plain},     {"kf11", kF11, Modifier::plain},
    {"kf12", kF12, Modifier::plain},     {"kLFT5", kLeft, Modifier::ctrl},
    {"kRIT5", kRight, Modifier::ctrl},   {"kUP5", kUp, Modifier::ctrl},
    {"kDN5", kDown, Modifier::ctrl},     {"kHOM5", kHome, Modifier::ctrl},
    {"kEND5", kEnd, Modifier::ctrl},     {"kNXT5", kPageDown, Modifier::ctrl},
    {"kPRV5", kPageUp, Modifier::ctrl},  {"kIC5", kInsert, Modifier::ctrl},
    {"kDC5", kDelete, Modifier::ctrl},   {"kLFT", kLeft, Modifier::shift},
    {"kRIT", kRight, Modifier::shift},   {"kHOM", kHome, Modifier::shift},
    {"kEND", kEnd, Modifier::shift},     {"kIC", kInsert, Modifier::shift},
    {"kDC", kDelete, Modifier::shift},   {"kNXT", kPageDown, Modifier::shift},
    {"kPRV", kPageUp, Modifier::shift},
};

std::optional<PcKey> pc_key_of_terminfo(const std::string& name) {
  if (name == "kent") return ordinary(13);  // keypad Enter in keypad mode
  if (name == "kcbt") return PcKey{0, 15};  // Shift+Tab
  for (const TerminfoName& t : kTerminfoNames)
    if (name == t.name) return named(t.which, t.modifier);
  return std::nullopt;
}

}  // namespace

KeyStrings key_strings_from_terminfo(const std::vector<TerminfoKey>& keys) {
  KeyStrings strings;
  for (const TerminfoKey& k : keys) {
    if (k.bytes.size() < 2 || k.bytes[0] != '\x1b') continue;
    // The keypad is in application mode while the program runs, and its keys
    // are digits and signs there: an entry naming the same bytes as the
    // keypad's centre (kb2), its corners or vt100-style F5-F10 would turn
    // typed numbers into other keys.
    if (k.bytes.size() == 3 && k.bytes[1] == 'O' &&
        keypad_character(static_cast<std::uint8_t>(k.bytes[2])))
      continue;
    if (std::optional<PcKey> key = pc_key_of_terminfo(k.name)) strings.push_back({k.bytes, *key});
  }
  return strings;
}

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
