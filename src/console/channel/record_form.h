// SPDX-License-Identifier: MIT
// The record form: numbers and texts written as one comma-separated line on
// the selected channel. One record statement is select_channel, begin_record,
// items with `more` and a last item with `last`.
#pragma once

#include <cstdint>
#include <string_view>

#include "console/channel/channel.h"
#include "console/errors/run_error.h"
#include "console/numbers/number_text.h"

namespace kestrin {

enum class ItemEnd : std::uint8_t { more, last };

// Makes the statement under way a record statement.
void begin_record();

// An item outside a record statement is an illegal function call (5).
void write_number_item(double value, NumberKind kind, ItemEnd item_end,
                       CallSite site = CallSite::current());
void write_text_item(std::string_view text, ItemEnd item_end, CallSite site = CallSite::current());

}  // namespace kestrin
