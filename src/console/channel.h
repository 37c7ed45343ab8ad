// The output file channel: name completion, the Linux mapping of drives,
// directories and devices, the buffered channel with its line ends, closing,
// and the record form that writes numbers and texts as one line.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "console/error_stop.h"
#include "console/number_text.h"

namespace kestrin {

void open_output(std::string_view name, int channel_number, CallSite site = CallSite::current());
void select_channel(int channel_number, CallSite site = CallSite::current());
void channel_write(std::string_view bytes, CallSite site = CallSite::current());
void end_line(CallSite site = CallSite::current());
// An empty list closes every channel.
void close_channel(std::initializer_list<int> channel_numbers, CallSite site = CallSite::current());
void close_all_channels(CallSite site = CallSite::current());

// Record form.
enum class ItemEnd : std::uint8_t { more, last };
void begin_record();
void write_number_item(double value, NumberKind kind, ItemEnd item_end,
                       CallSite site = CallSite::current());
void write_text_item(std::string_view text, ItemEnd item_end, CallSite site = CallSite::current());

// Name completion: the PC rules on what was typed, giving the completed
// "C:\DIR\NAME.EXT" path; raises 64 (or 68 for a drive) as the rules say.
struct CompletedName {
  std::string path;
  bool wildcard;
};
CompletedName complete_file_name(std::string_view name, CallSite site = CallSite::current());

}  // namespace kestrin
