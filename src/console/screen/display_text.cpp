// SPDX-License-Identifier: MIT
#include "console/screen/display_text.h"

#include "platform/charset/code_page_437.h"
#include "platform/charset/locale_charset.h"

namespace kestrin {

std::string code_page_437_display(std::string_view text) {
  return code_page_437_display(text, text.size());
}

std::string code_page_437_utf8(std::string_view text, std::size_t limit) {
  std::string out;
  // A cut gives up one place for the ellipsis: 10 bytes with limit 8 show 7 and then the mark.
  // Limit 0 means no cut.
  std::size_t shown = text.size() > limit && limit > 0 ? limit - 1 : text.size();
  for (std::size_t i = 0; i < shown && i < text.size(); ++i) {
    auto code = static_cast<unsigned char>(text[i]);
    platform::append_utf8(out, code == 0 ? U'\u2400' : platform::kCodePage437[code]);
  }
  if (text.size() > shown) out += "\u2026";
  return out;
}

std::string code_page_437_display(std::string_view text, std::size_t limit) {
  const platform::LocaleCharset& charset = platform::plain_text_charset();
  if (charset.utf8) return code_page_437_utf8(text, limit);
  std::string out;
  std::size_t shown = text.size() > limit && limit > 0 ? limit - 1 : text.size();
  for (std::size_t i = 0; i < shown && i < text.size(); ++i) {
    auto code = static_cast<unsigned char>(text[i]);
    out += code == 0 ? std::string("?") : charset.glyphs.bytes[code];
  }
  if (text.size() > shown) out += "...";
  return out;
}

std::string host_name_display(std::string_view name) {
  std::string out;
  if (!platform::plain_text_charset().utf8) {
    // Outside UTF-8 only ASCII is sure to be a character, not a C1 control.
    for (char c : name) {
      // Judged byte by byte, so a two-byte UTF-8 character comes out as two question marks.
      auto byte = static_cast<unsigned char>(c);
      if (byte < 0x20 || byte == 0x7F)
        out += '?';
      else
        out += byte < 0x80 ? c : '?';
    }
    return out;
  }
  std::size_t i = 0;
  while (i < name.size()) {
    auto byte = static_cast<unsigned char>(name[i]);
    if (byte < 0x20 || byte == 0x7F) {
      platform::append_utf8(out, byte == 0 ? U'\u2400' : platform::kCodePage437[byte]);
      ++i;
      continue;
    }
    if (byte < 0x80) {
      out += static_cast<char>(byte);
      ++i;
      continue;
    }
    // One UTF-8 sequence: its length from the lead byte, its value checked
    // for overlong forms, surrogates and the C1 controls.
    std::size_t length = byte > 0xF4    ? 0
                         : byte >= 0xF0 ? 4
                         : byte >= 0xE0 ? 3
                         : byte >= 0xC0 ? 2
                                        : 0;
    // The mask strips the length marker from the lead byte; each continuation byte then adds six
    // bits, so E2 82 AC gives 2, 0x82, then 0x20AC.
    char32_t value = length == 4 ? byte & 0x07u : length == 3 ? byte & 0x0Fu : byte & 0x1Fu;
    // The length test comes first so that the loop cannot read past the end of a name that stops
    // in mid-sequence.
    bool valid = length != 0 && i + length <= name.size();
    for (std::size_t k = 1; valid && k < length; ++k) {
      auto next = static_cast<unsigned char>(name[i + k]);
      valid = (next & 0xC0) == 0x80;
      value = (value << 6) | (next & 0x3Fu);
    }
    // Indexed by sequence length. C0 80 decodes to 0, below the 0x80 a two-byte form must reach,
    // and is refused as overlong.
    constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    valid = valid && value >= kSmallest[length] && value <= 0x10FFFF &&
            !(value >= 0xD800 && value <= 0xDFFF) && !(value >= 0x80 && value <= 0x9F);
    if (!valid) {
      out += '?';
      ++i;
      continue;
    }
    out.append(name.substr(i, length));
    i += length;
  }
  return out;
}

}  // namespace kestrin
