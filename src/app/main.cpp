// SPDX-License-Identifier: MIT
// Kestrin: data entry for one vacuum tube, written to NAME.TUB.
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "app/answers/answers_commands.h"
#include "app/entry/tube_entry.h"
#include "app/tube_check/check_commands.h"
#include "console/screen/start_up.h"
#include "console/stop/error_stop.h"

namespace {

constexpr const char* kUsage =
    "usage: kestrin [--help | --version]\n"
    "       kestrin --check FILE...\n"
    "       kestrin --plot FILE [-o OUT.svg]\n"
    "       kestrin --answers FILE.TUB\n"
    "       kestrin --edit FILE\n";

int handle_arguments(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
    std::printf(
        "%s"
        "\n"
        "Kestrin asks for the characteristic data of one vacuum tube on four\n"
        "full-screen forms, derives its curve table and writes NAME.TUB in the\n"
        "current directory when S is pressed in the menu (N: next tube, E: exit).\n"
        "It needs a terminal of at least 80 columns and 25 rows. Ctrl-C while a\n"
        "line is typed stops the program. The manual page kestrin(1) tells more.\n"
        "\n"
        "  --check FILE...         show what tube data files hold and warn about\n"
        "                          values that look mistyped; exit status 1 when\n"
        "                          a file is not a well-formed tube data file\n"
        "  --plot FILE [-o OUT]    draw the file's transfer characteristic as SVG\n"
        "                          on standard output, or into the file OUT,\n"
        "                          its name used as given\n"
        "  --answers FILE.TUB      print answers that give FILE.TUB back byte for\n"
        "                          byte when typed, one line per question, then\n"
        "                          S and E; exit status 1 when none do\n"
        "  --edit FILE             the four screens with each line holding its\n"
        "                          answer from FILE (a NAME.TUB or an answers\n"
        "                          file): Enter keeps it, S in the menu saves\n"
        "\n"
        "Example: kestrin --check X500.TUB && kestrin --plot X500.TUB -o x500.svg\n",
        kUsage);
    return 0;
  }
  if (argc == 3 && std::strcmp(argv[1], "--answers") == 0) return kestrin::run_answers(argv[2]);
  if (argc >= 3 && std::strcmp(argv[1], "--check") == 0)
    return kestrin::run_check(std::vector<std::string>(argv + 2, argv + argc));
  if (std::strcmp(argv[1], "--plot") == 0) {
    std::string file, output;
    bool usage = false;
    for (int i = 2; i < argc && !usage; ++i) {
      if (std::strcmp(argv[i], "-o") == 0 && i + 1 < argc && output.empty() &&
          argv[i + 1][0] != '\0')
        output = argv[++i];
      else if (file.empty() && argv[i][0] != '\0' && std::strcmp(argv[i], "-o") != 0)
        file = argv[i];
      else
        usage = true;
    }
    if (!usage && !file.empty()) return kestrin::run_plot(file, output);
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
  kestrin::claim_standard_streams();
  // --edit runs the screens as always, each line starting with its answer.
  if (argc == 3 && std::strcmp(argv[1], "--edit") == 0) {
    if (!kestrin::prepare_edit(argv[2])) return 1;
  } else if (argc > 1) {
    return handle_arguments(argc, argv);
  }
  kestrin::init_console();
  try {
    kestrin::run_tube_entry();
  } catch (const kestrin::RunError& error) {
    kestrin::error_stop(error);
  } catch (const std::bad_alloc&) {
    kestrin::error_stop({kestrin::kOutOfMemory, kestrin::CallSite::current()});
  }
}
