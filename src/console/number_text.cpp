// STUB: replaced by the number text implementation.
#include "console/number_text.h"
namespace kestrin {
DecimalDigits decimal_digits(double) { return {' ', "0", 1, 0}; }
RoundedDigits round_digits(const char*, int, int, int) { return {"0", 1, 0}; }
NumberText number_text(double, NumberKind) { return {" 0", 2}; }
std::string_view record_number_text(const NumberText& text) { return text.view().substr(text.chars[0] == ' ' ? 1 : 0); }
}  // namespace kestrin
