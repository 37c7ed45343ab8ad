// Kestrin: data entry for one vacuum tube, written to NAME.TUB.
#include <cstdio>
#include <cstring>
#include <new>

#include "app/tube_record.h"
#include "console/error_stop.h"
#include "console/text_screen.h"

namespace {

constexpr const char* kUsage = "usage: kestrin [--help | --version]\n";

int handle_arguments(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
    std::printf(
        "%s"
        "\n"
        "Kestrin asks for the characteristic data of one vacuum tube on four\n"
        "full-screen forms, derives its curve table and writes NAME.TUB in the\n"
        "current directory when S is pressed in the menu (N: next tube, E: exit).\n"
        "It needs a terminal of at least 80 columns and 25 rows. Ctrl-C while a\n"
        "line is typed stops the program. The manual page kestrin(1) tells more.\n",
        kUsage);
    return 0;
  }
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::printf("kestrin %s\n", KESTRIN_VERSION);
    return 0;
  }
  std::fputs(kUsage, stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) return handle_arguments(argc, argv);
  kestrin::init_console();
  try {
    kestrin::run_tube_entry();
  } catch (const kestrin::RunError& error) {
    kestrin::error_stop(error);
  } catch (const std::bad_alloc&) {
    kestrin::error_stop({kestrin::kOutOfMemory, kestrin::CallSite::current()});
  }
  kestrin::end_program();
}
