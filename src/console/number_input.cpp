// STUB: replaced by the number input implementation.
#include "console/number_input.h"
namespace kestrin {
NumberItem take_number_item(std::string_view, std::size_t position, FieldType, CallSite) { return {0.0f, position, kEndOfLine}; }
ScannedDecimal scan_decimal(bool, std::uint64_t, int, int) { return {0.0, false}; }
}  // namespace kestrin
