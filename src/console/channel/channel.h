// SPDX-License-Identifier: MIT
// The output channel: the table of open channels, each with its buffer and
// line end, the record statement's selected channel, flushing and closing.
#pragma once

#include <initializer_list>
#include <string_view>

#include "console/errors/run_error.h"

namespace kestrin {

void open_output(std::string_view name, int channel_number, CallSite site = CallSite::current());
// Raises what open_output raises for a name the file name rules or the
// device words refuse (KYBD:, LPT1:, PIPE:, ...), opening nothing.
void check_output_name(std::string_view name, CallSite site = CallSite::current());
void select_channel(int channel_number, CallSite site = CallSite::current());
void channel_write(std::string_view bytes, CallSite site = CallSite::current());
void end_line(CallSite site = CallSite::current());
// An empty list closes every channel.
void close_channel(std::initializer_list<int> channel_numbers, CallSite site = CallSite::current());
void close_all_channels(CallSite site = CallSite::current());

}  // namespace kestrin
