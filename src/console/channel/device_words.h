// SPDX-License-Identifier: MIT
// The device words: a name of at least five characters whose fifth is ":"
// and whose first four, in any letter case, are one of the words selects a
// device; what follows the colon is the device's option text.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "console/errors/run_error.h"

namespace kestrin {

// In the order a name is compared with them.
enum class DeviceWord : std::uint8_t { kybd, scrn, cons, com1, com2, lpt1, lpt2, lpt3, pipe };

std::optional<DeviceWord> device_word(std::string_view name);

// A printer's options: empty, or BIN in any letter case, spaces around it.
bool printer_options_valid(std::string_view options);

// A serial port's options: speed, parity, data bits, stop bits, then option
// words, separated by commas; any may be empty.
bool serial_options_valid(std::string_view options);

// Whether the device can be opened for output: SCRN and CONS can; the others
// raise their error (KYBD 54, PIPE 80, a printer or serial port 64 for
// options it does not take and 68 otherwise, since this host has none).
void check_device_opening(DeviceWord word, std::string_view options,
                          CallSite site = CallSite::current());

}  // namespace kestrin
