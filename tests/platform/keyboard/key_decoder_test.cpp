// SPDX-License-Identifier: MIT
#include "platform/keyboard/key_decoder.h"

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
    {"\r", {{13, 28}}},
    {"\x7f", {{8, 14}}},
    {"\x08", {{8, 14}}},
    {"\t", {{9, 15}}},
    {"\x03", {{3, 0}}},
    {"\x1a", {{26, 0}}},
    {"\n", {{10, 0}}},
    {std::string_view("\0", 1), {{0, 3}}},
    {"\x1b", {{27, 1}}},
    {"ab\x1b", {{'a', 0}, {'b', 0}, {27, 1}}},
    // xterm / VTE cursor keys, normal and application mode.
    {"\x1b[A", {{0, 72}}},
    {"\x1b[B", {{0, 80}}},
    {"\x1b[C", {{0, 77}}},
    {"\x1b[D", {{0, 75}}},
    {"\x1bOA", {{0, 72}}},
    {"\x1bOD", {{0, 75}}},
    {"\x1b[H", {{0, 71}}},
    {"\x1b[F", {{0, 79}}},
    {"\x1bOH", {{0, 71}}},
    {"\x1bOF", {{0, 79}}},
    // Editing keys, VT220 style; 1/4 (Linux console, tmux, screen), 7/8 (rxvt).
    {"\x1b[1~", {{0, 71}}},
    {"\x1b[4~", {{0, 79}}},
    {"\x1b[7~", {{0, 71}}},
    {"\x1b[8~", {{0, 79}}},
    {"\x1b[2~", {{0, 82}}},
    {"\x1b[3~", {{0, 83}}},
    {"\x1b[5~", {{0, 73}}},
    {"\x1b[6~", {{0, 81}}},
    // Function keys: SS3 (xterm F1-F4), VT220 numbers, Linux console.
    {"\x1bOP", {{0, 59}}},
    {"\x1bOS", {{0, 62}}},
    {"\x1b[11~", {{0, 59}}},
    {"\x1b[15~", {{0, 63}}},
    {"\x1b[17~", {{0, 64}}},
    {"\x1b[21~", {{0, 68}}},
    {"\x1b[23~", {{0, 133}}},
    {"\x1b[24~", {{0, 134}}},
    {"\x1b[[A", {{0, 59}}},
    {"\x1b[[E", {{0, 63}}},
    // Modified keys: xterm parameters.
    {"\x1b[1;5D", {{0, 115}}},
    {"\x1b[1;5C", {{0, 116}}},
    {"\x1b[1;5F", {{0, 117}}},
    {"\x1b[1;5H", {{0, 119}}},
    {"\x1b[6;5~", {{0, 118}}},
    {"\x1b[1;2D", {{0, 75}}},
    {"\x1b[1;3D", {{0, 155}}},
    {"\x1b[1;5P", {{0, 94}}},
    {"\x1b[15;2~", {{0, 88}}},
    {"\x1bO5D", {{0, 115}}},
    // rxvt: Ctrl with '^', Shift with '$', Ctrl cursor keys in SS3 lowercase.
    {"\x1b[6^", {{0, 118}}},
    {"\x1b[7^", {{0, 119}}},
    {"\x1b[8^", {{0, 117}}},
    {"\x1b[3$", {{0, 83}}},
    {"\x1bOd", {{0, 115}}},
    {"\x1bOc", {{0, 116}}},
    {"\x1b[d", {{0, 75}}},
    {"\x1b[Z", {{0, 15}}},
    {"\x1bOM", {{13, 28}}},
    // Alt with a key: Esc prefix, the PC's Alt scan codes.
    {"\x1bx", {{0, 45}}},
    {"\x1bX", {{0, 45}}},
    {"\x1b"
     "1",
     {{0, 120}}},
    {"\x1b\x7f", {{0, 14}}},
    {"\x1b[", {{0, 26}}},
    {"\x1bO", {{0, 24}}},
    {"\x1b\x1b", {{27, 1}, {27, 1}}},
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
  EXPECT_EQ(out[0].key, (PcKey{27, 1}));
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
