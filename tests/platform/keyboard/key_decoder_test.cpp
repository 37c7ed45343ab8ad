// SPDX-License-Identifier: MIT
#include "platform/keyboard/key_decoder.h"
#include "platform/keyboard/scan_codes.h"

#include <gtest/gtest.h>

#include <string>

#include "support/key_text.h"

namespace kestrin::platform {
namespace {

using testing::as_bytes;
using testing::show;

struct Decoded {
  std::vector<DecodedKey> keys;
  bool pending_before_timeout = false;
};

// Feeds the bytes in pieces cut at the given points, then lets the Esc wait
// pass.
Decoded decode(std::string_view bytes, std::vector<std::size_t> cuts = {}) {
  KeyDecoder decoder;
  Decoded result;
  std::size_t from = 0;
  cuts.push_back(bytes.size());
  for (std::size_t cut : cuts) {
    decoder_bytes_in(decoder, as_bytes(bytes.substr(from, cut - from)), result.keys);
    from = cut;
  }
  result.pending_before_timeout = decoder_has_pending(decoder);
  decoder_timeout(decoder, result.keys);
  EXPECT_FALSE(decoder_has_pending(decoder));
  return result;
}

std::vector<PcKey> keys_of(const Decoded& decoded) {
  std::vector<PcKey> keys;
  for (const DecodedKey& k : decoded.keys) {
    EXPECT_FALSE(k.unmappable);
    keys.push_back(k.key);
  }
  return keys;
}

constexpr std::uint8_t kUnknown = 255;

struct Row {
  std::string_view bytes;
  std::vector<PcKey> keys;
};

// What terminals send for each key, and the PC key it must become.
const Row kRows[] = {
    // Ordinary keys and control bytes.
    {"a", {{'a', 0}}},
    {"Z", {{'Z', 0}}},
    {"\r", {{13, scan::kEnter}}},
    {"\x7f", {{8, scan::kBackspace}}},
    {"\x08", {{8, scan::kBackspace}}},
    {"\t", {{9, scan::kTab}}},
    {"\x03", {{3, 0}}},
    {"\x1a", {{26, 0}}},
    {"\n", {{10, 0}}},
    {std::string_view("\0", 1), {{0, scan::kCtrlAt}}},
    {"\x1b", {{27, scan::kEsc}}},
    {"ab\x1b", {{'a', 0}, {'b', 0}, {27, scan::kEsc}}},
    // xterm / VTE cursor keys, normal and application mode.
    {"\x1b[A", {{0, scan::kUp}}},
    {"\x1b[B", {{0, scan::kDown}}},
    {"\x1b[C", {{0, scan::kRight}}},
    {"\x1b[D", {{0, scan::kLeft}}},
    {"\x1bOA", {{0, scan::kUp}}},
    {"\x1bOD", {{0, scan::kLeft}}},
    {"\x1b[H", {{0, scan::kHome}}},
    {"\x1b[F", {{0, scan::kEnd}}},
    {"\x1bOH", {{0, scan::kHome}}},
    {"\x1bOF", {{0, scan::kEnd}}},
    // Editing keys, VT220 style; 1/4 (Linux console, tmux, screen), 7/8 (rxvt).
    {"\x1b[1~", {{0, scan::kHome}}},
    {"\x1b[4~", {{0, scan::kEnd}}},
    {"\x1b[7~", {{0, scan::kHome}}},
    {"\x1b[8~", {{0, scan::kEnd}}},
    {"\x1b[2~", {{0, scan::kInsert}}},
    {"\x1b[3~", {{0, scan::kDelete}}},
    {"\x1b[5~", {{0, scan::kPageUp}}},
    {"\x1b[6~", {{0, scan::kPageDown}}},
    // Function keys: SS3 (xterm F1-F4), VT220 numbers, Linux console.
    {"\x1bOP", {{0, scan::kF1}}},
    {"\x1bOS", {{0, scan::kF1 + 3}}},
    {"\x1b[11~", {{0, scan::kF1}}},
    {"\x1b[15~", {{0, scan::kF1 + 4}}},
    {"\x1b[17~", {{0, scan::kF1 + 5}}},
    {"\x1b[21~", {{0, scan::kF10}}},
    {"\x1b[23~", {{0, scan::kF11}}},
    {"\x1b[24~", {{0, scan::kF12}}},
    {"\x1b[[A", {{0, scan::kF1}}},
    {"\x1b[[E", {{0, scan::kF1 + 4}}},
    // Modified keys: xterm parameters.
    {"\x1b[1;5D", {{0, scan::kCtrlLeft}}},
    {"\x1b[1;5C", {{0, scan::kCtrlRight}}},
    {"\x1b[1;5F", {{0, scan::kCtrlEnd}}},
    {"\x1b[1;5H", {{0, scan::kCtrlHome}}},
    {"\x1b[6;5~", {{0, scan::kCtrlPageDown}}},
    {"\x1b[1;2D", {{0, scan::kLeft}}},
    {"\x1b[1;3D", {{0, scan::kAltLeft}}},
    {"\x1b[1;5P", {{0, scan::kCtrlF1}}},
    {"\x1b[15;2~", {{0, scan::kShiftF1 + 4}}},
    {"\x1bO5D", {{0, scan::kCtrlLeft}}},
    // rxvt: Ctrl with '^', Shift with '$', Ctrl cursor keys in SS3 lowercase.
    {"\x1b[6^", {{0, scan::kCtrlPageDown}}},
    {"\x1b[7^", {{0, scan::kCtrlHome}}},
    {"\x1b[8^", {{0, scan::kCtrlEnd}}},
    {"\x1b[3$", {{0, scan::kDelete}}},
    {"\x1bOd", {{0, scan::kCtrlLeft}}},
    {"\x1bOc", {{0, scan::kCtrlRight}}},
    {"\x1b[d", {{0, scan::kLeft}}},
    {"\x1b[Z", {{0, scan::kTab}}},
    {"\x1bOM", {{13, scan::kEnter}}},
    // Alt with a key: Esc prefix, the PC's Alt scan codes.
    {"\x1bx", {{0, scan::kAltZ + 1}}},
    {"\x1bX", {{0, scan::kAltZ + 1}}},
    {"\x1b"
     "1",
     {{0, scan::kAlt1}}},
    {"\x1b\x7f", {{0, scan::kBackspace}}},
    {"\x1b[", {{0, scan::kAltLeftBracket}}},
    {"\x1bO", {{0, scan::kAltQ + 8}}},
    {"\x1b\x1b", {{27, scan::kEsc}, {27, scan::kEsc}}},
    {"\x1b\x1b[D", {{0, kUnknown}}},
    // Unknown sequences are swallowed whole and typed as nothing.
    {"\x1b[99~", {{0, kUnknown}}},
    {"\x1b[?1;2c", {{0, kUnknown}}},
    {"\x1b[<0;10;5M", {{0, kUnknown}}},
    {"\x1b]11;rgb:0000/0000/0000\x07q", {{0, kUnknown}, {'q', 0}}},
    {"\x1b]11;x\x1b\\q", {{0, kUnknown}, {'q', 0}}},
    {"\x1bPabc\x1b\\q", {{0, kUnknown}, {'q', 0}}},
    {"\x1b[12", {{0, kUnknown}}},  // cut off by the Esc wait
    {"\x1b[1\x03", {{0, kUnknown}, {3, 0}}},
    // A late cursor position report disappears.
    {"\x1b[12;40Rz", {{'z', 0}}},
    // UTF-8 to code page 437.
    {"\xc3\xa9", {{130, 0}}},
    {"\xc2\xb5", {{230, 0}}},
    {"\xce\xbc", {{230, 0}}},
    {"\xc2\xb1", {{241, 0}}},
    {"\xe2\x95\x94\xe2\x95\x90", {{201, 0}, {205, 0}}},
    {"\xc2\xa0", {{255, 0}}},
    {"\xce\xb1", {{224, 0}}},
};

TEST(KeyDecoder, TerminalSequencesBecomePcKeys) {
  for (const Row& row : kRows) {
    EXPECT_EQ(show(keys_of(decode(row.bytes))), show(row.keys))
        << ::testing::PrintToString(row.bytes);
  }
}

TEST(KeyDecoder, SequencesSplitAcrossReadsDecodeTheSame) {
  for (const Row& row : kRows) {
    for (std::size_t cut = 1; cut < row.bytes.size(); ++cut)
      EXPECT_EQ(show(keys_of(decode(row.bytes, {cut}))), show(row.keys))
          << ::testing::PrintToString(row.bytes) << " cut at " << cut;
    std::vector<std::size_t> every;
    for (std::size_t cut = 1; cut < row.bytes.size(); ++cut) every.push_back(cut);
    EXPECT_EQ(show(keys_of(decode(row.bytes, every))), show(row.keys))
        << ::testing::PrintToString(row.bytes) << " byte by byte";
  }
}

TEST(KeyDecoder, LoneEscWaitsForTimeoutButSequencesDoNot) {
  EXPECT_TRUE(decode("\x1b").pending_before_timeout);
  EXPECT_TRUE(decode("\x1b[").pending_before_timeout);
  EXPECT_TRUE(decode("\xc3").pending_before_timeout);
  EXPECT_FALSE(decode("\x1b[A").pending_before_timeout);
  EXPECT_FALSE(decode("\x1bx").pending_before_timeout);

  // Esc, the wait, then '[A' typed: Esc and two characters, not Up.
  KeyDecoder decoder;
  std::vector<DecodedKey> out;
  decoder_bytes_in(decoder, as_bytes("\x1b"), out);
  EXPECT_TRUE(out.empty());
  decoder_timeout(decoder, out);
  decoder_bytes_in(decoder, as_bytes("[A"), out);
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(out[0].key, (PcKey{27, scan::kEsc}));
  EXPECT_EQ(out[1].key, (PcKey{'[', 0}));
  EXPECT_EQ(out[2].key, (PcKey{'A', 0}));
}

TEST(KeyDecoder, UnmappableAndMalformedUtf8) {
  struct Case {
    std::string_view bytes;
    std::vector<bool> unmappable;  // per key, in order
  } cases[] = {
      {"\xe2\x82\xac", {true}},      // the euro sign has no code
      {"\xe2\x99\xa5", {true}},      // a heart is code 3 = Ctrl-C: refused
      {"\xf0\x9f\x98\x80", {true}},  // beyond the BMP
      {"\x80", {true}},              // stray continuation byte
      {"\xc3"
       "a",
       {true, false}},                       // broken off by an ASCII byte
      {"\xe0\x80\x80", {true, true, true}},  // overlong
      {"\xed\xa0\x80", {true, true, true}},  // surrogate
      {"\xc3", {true}},                      // left incomplete
  };
  for (const Case& c : cases) {
    Decoded d = decode(c.bytes);
    ASSERT_EQ(d.keys.size(), c.unmappable.size()) << ::testing::PrintToString(c.bytes);
    for (std::size_t i = 0; i < d.keys.size(); ++i)
      EXPECT_EQ(d.keys[i].unmappable, c.unmappable[i]) << ::testing::PrintToString(c.bytes) << i;
  }
}

TEST(KeyDecoder, UnterminatedStringIsCappedNotGrownForever) {
  KeyDecoder decoder;
  std::vector<DecodedKey> out;
  decoder_bytes_in(decoder, as_bytes("\x1b]"), out);
  std::string filler(8192, 'x');
  decoder_bytes_in(decoder, as_bytes(filler), out);
  EXPECT_LT(decoder.pending.size(), 4100u);
  ASSERT_FALSE(out.empty());
  EXPECT_EQ(out[0].key, (PcKey{0, kUnknown}));
}

}  // namespace
}  // namespace kestrin::platform
