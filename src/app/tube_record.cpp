#include "app/tube_record.h"
#include "console/text_screen.h"
namespace kestrin {
TubeRecord tube_record{};
void show_credits() {}
void run_tube_entry() { end_program(); }
}  // namespace kestrin
