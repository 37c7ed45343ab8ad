// SPDX-License-Identifier: MIT
// The device words and the option grammar of the printers and serial ports.
#include "console/channel/device_words.h"

#include <array>
#include <string>
#include <vector>

#include "platform/base/ascii.h"

namespace kestrin {
namespace {

// Recognises device words at the front of an output name and decides whether the device may be
// opened. The channel code calls device_word first, and on a match passes the text after the colon
// to check_device_opening, which picks the option grammar for that device. Only SCRN and CONS
// return from there; every other word ends in a raised error. The order of this table must match
// the DeviceWord enumerators, because a match's index is cast straight to the enum.
constexpr std::array<std::string_view, 9> kDeviceWords = {"KYBD", "SCRN", "CONS", "COM1", "COM2",
                                                          "LPT1", "LPT2", "LPT3", "PIPE"};

std::string_view trim_spaces(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

bool all_digits(std::string_view text) {
  // Empty text is not a number, so callers that allow a missing number must test for that first.
  if (text.empty()) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

}  // namespace

std::optional<DeviceWord> device_word(std::string_view name) {
  // The length test comes first so that name[4] exists; "SCRN:" is the shortest name that can
  // match.
  if (name.size() < 5 || name[4] != ':') return std::nullopt;
  for (std::size_t i = 0; i < kDeviceWords.size(); ++i) {
    bool same = true;
    for (std::size_t k = 0; k < 4; ++k)
      same = same && platform::ascii_upper(name[k]) == kDeviceWords[i][k];
    if (same) return static_cast<DeviceWord>(i);
  }
  return std::nullopt;
}

bool printer_options_valid(std::string_view options) {
  std::string word = platform::ascii_upper(trim_spaces(options));
  return word.empty() || word == "BIN";
}

bool serial_options_valid(std::string_view options) {
  std::vector<std::string> fields;
  for (;;) {
    std::size_t comma = options.find(',');
    // When no comma is left, substr takes the rest, so "9600, n" gives "9600" and "N", and empty
    // options give one empty field.
    fields.push_back(platform::ascii_upper(trim_spaces(options.substr(0, comma))));
    if (comma == std::string_view::npos) break;
    options.remove_prefix(comma + 1);
  }
  // Fields past the end read as empty, so a short list such as "9600" passes the checks below.
  auto field = [&](std::size_t i) { return i < fields.size() ? fields[i] : std::string(); };
  if (!field(0).empty() && !all_digits(field(0))) return false;
  if (!field(1).empty() && std::string_view("NEOSM").find(field(1)) == std::string_view::npos)
    return false;
  // The search above also accepts runs such as "EO", so the length must be checked too.
  if (field(1).size() > 1) return false;
  if (!field(2).empty() && (field(2).size() != 1 || field(2)[0] < '5' || field(2)[0] > '8'))
    return false;
  if (!field(3).empty() && field(3) != "1" && field(3) != "1.5" && field(3) != "2") return false;
  for (std::size_t i = 4; i < fields.size(); ++i) {
    std::string_view word = fields[i];
    if (word == "RS" || word == "LF" || word == "PE" || word == "ASC" || word == "BIN") continue;
    // Timeouts and buffer sizes: the word and an optional number.
    std::string_view head = word.substr(0, 2);
    bool numbered = head == "CS" || head == "DS" || head == "CD" || head == "OP" || head == "TB" ||
                    head == "RB";
    // "CS" and "CS500" pass, while "CSX" is refused.
    if (!numbered || (word.size() > 2 && !all_digits(word.substr(2)))) return false;
  }
  return true;
}

void check_device_opening(DeviceWord word, std::string_view options, CallSite site) {
  switch (word) {
    case DeviceWord::kybd:
      raise_error(kBadFileMode, site);  // input only
    case DeviceWord::pipe:
      raise_error(kFeatureRemoved, site);
    case DeviceWord::scrn:
    case DeviceWord::cons:
      return;  // the option text is ignored
    case DeviceWord::lpt1:
    case DeviceWord::lpt2:
    case DeviceWord::lpt3:
      if (!printer_options_valid(options)) raise_error(kBadFileName, site);
      break;
    case DeviceWord::com1:
    case DeviceWord::com2:
      if (!serial_options_valid(options)) raise_error(kBadFileName, site);
      break;
  }
  // This host has no printer and no serial port.
  raise_error(kDeviceUnavailable, site);
}

}  // namespace kestrin
