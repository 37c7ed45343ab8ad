// STUB: replaced by the line input implementation.
#include "console/line_input.h"
namespace kestrin {
void read_fields(std::string_view, std::span<const Field>, CallSite) {}
std::string edit_line(CallSite) { return {}; }
TextItem take_text_item(std::string_view, std::size_t position) { return {{}, position, kEndOfLine}; }
}  // namespace kestrin
