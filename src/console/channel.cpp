// STUB: replaced by the channel implementation.
#include "console/channel.h"
namespace kestrin {
void open_output(std::string_view, int, CallSite) {}
void select_channel(int, CallSite) {}
void channel_write(std::string_view, CallSite) {}
void end_line(CallSite) {}
void close_channel(std::initializer_list<int>, CallSite) {}
void close_all_channels(CallSite) {}
void begin_record() {}
void write_number_item(double, NumberKind, ItemEnd, CallSite) {}
void write_text_item(std::string_view, ItemEnd, CallSite) {}
CompletedName complete_file_name(std::string_view name, CallSite) { return {std::string(name), false}; }
}  // namespace kestrin
