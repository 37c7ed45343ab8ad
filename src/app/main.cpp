// SPDX-License-Identifier: MIT
// Kestrin: data entry for one vacuum tube, written to NAME.TUB.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/answers/answers_commands.h"
#include "app/answers/batch_entry.h"
#include "app/entry/tube_entry.h"
#include "app/plot/plot_command.h"
#include "app/tube/questions.h"
#include "app/tube_check/check_commands.h"
#include "console/channel/tool_io.h"
#include "console/screen/start_up.h"
#include "console/stop/end_note.h"
#include "console/stop/error_messages.h"
#include "console/stop/error_stop.h"

namespace {

// Sorts the command line into one of two paths. With a well-formed --edit, or with no arguments,
// main starts the console and enters the endless data-entry cycle; whatever else is given goes
// through handle_arguments, which runs one command-line mode and hands back its exit status. The
// preparation for --edit and the command-line modes both run inside tool_mode, so a run-time error
// there ends as a plain message. Once the console has been started, the same errors go to
// error_stop instead.
constexpr const char* kUsage =
    "usage: kestrin [--help | --version]\n"
    "       kestrin --check [--brief] FILE...\n"
    "       kestrin --plot [--plate] FILE [FILE] [-o OUT.svg]\n"
    "       kestrin --spice FILE.TUB [-o OUT]\n"
    "       kestrin --answers FILE.TUB\n"
    "       kestrin --edit FILE [--at N]\n"
    "       kestrin --batch FILE...\n";

// The N of `--edit FILE --at N`: the question the cursor starts on, 1-15;
// 0 when the arguments are not that form.
int edit_start(int argc, char** argv) {
  // Without --at the cursor starts on question 1, which is the same as no answer accepted
  // beforehand.
  if (argc == 3) return 1;
  if (argc != 5 || std::strcmp(argv[3], "--at") != 0) return 0;
  std::string_view text = argv[4];
  // At most two characters, all digits, keep the value that atoi gets between 0 and 99, so it
  // cannot overflow and no sign or blank gets by. "07" passes as 7.
  if (text.empty() || text.size() > 2 || text.find_first_not_of("0123456789") != text.npos)
    return 0;
  int n = std::atoi(argv[4]);
  // A number out of range gives the same 0 as a malformed one: "0" and "16" both end in the usage
  // text.
  return n >= 1 && n <= kestrin::kQuestionCount ? n : 0;
}

// Tries each mode in turn and returns its exit status. A mode whose arguments do not fit does not
// report that itself: control falls past the remaining tests, which compare argv[1] with other
// names, down to the usage text and status 2. It reads argv[1] unchecked, so the caller must make
// sure that argc is at least 2.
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
        "                          values that look mistyped (\"-\": standard\n"
        "                          input); exit status 1 when a file is not a\n"
        "                          well-formed tube data file\n"
        "  --brief                 after --check: one line for each file\n"
        "  --plot FILE [FILE]      draw the transfer characteristic of one tube,\n"
        "                          or of two on the same axes, as SVG on\n"
        "                          standard output\n"
        "  --plate                 right after --plot: the plate characteristics\n"
        "                          instead, from the tube's fitted model\n"
        "  --spice FILE.TUB        print the tube's fitted model as a subcircuit\n"
        "                          for circuit simulators (pins plate, grid,\n"
        "                          cathode); exit status 1 when its points give\n"
        "                          no model\n"
        "  -o OUT                  after --plot or --spice: into the file OUT\n"
        "                          instead, its name used as given\n"
        "  --answers FILE.TUB      print answers that give FILE.TUB back byte for\n"
        "                          byte when typed, one line per question, then\n"
        "                          S and E; exit status 1 when none do\n"
        "  --edit FILE             the four screens with each line holding its\n"
        "                          answer from FILE (a NAME.TUB or an answers\n"
        "                          file): Enter keeps it, S in the menu saves\n"
        "  --at N                  after --edit: answers 1 to N-1 kept as they\n"
        "                          are, the cursor on question N (1-15)\n"
        "  --batch FILE...         one tube from each answers file, saved as S\n"
        "                          saves it; the first answer the screens refuse\n"
        "                          ends that file, named on standard error; exit\n"
        "                          status 1 when a file was not saved\n"
        "\n"
        "Example: kestrin --check X500.TUB && kestrin --plot X500.TUB -o x500.svg\n",
        kUsage);
    return 0;
  }
  if (argc == 3 && std::strcmp(argv[1], "--answers") == 0) return kestrin::run_answers(argv[2]);
  if (argc >= 3 && std::strcmp(argv[1], "--batch") == 0)
    return kestrin::run_batch(std::vector<std::string>(argv + 2, argv + argc));
  if (std::strcmp(argv[1], "--check") == 0) {
    // --brief counts only directly after --check. Then the files start at argv[3] instead of
    // argv[2], and "--check --brief" with no file after it goes on to the usage text.
    bool brief = argc >= 3 && std::strcmp(argv[2], "--brief") == 0;
    int first = brief ? 3 : 2;
    if (argc > first)
      return kestrin::run_check(std::vector<std::string>(argv + first, argv + argc), brief);
  }
  if (std::strcmp(argv[1], "--plot") == 0) {
    const bool plate = argc > 2 && std::strcmp(argv[2], "--plate") == 0;
    std::vector<std::string> files;
    std::string output;
    bool usage = false;
    // Each argument is either -o with its name, or a file. The ++i in the first branch consumes
    // the name, so OUT is not counted among the files, and even a name that starts with a dash is
    // taken as it is. A second -o, a -o at the end, an empty argument, a third file or a --plate
    // out of its place sets usage, which stops the loop.
    for (int i = plate ? 3 : 2; i < argc && !usage; ++i) {
      if (std::strcmp(argv[i], "-o") == 0 && i + 1 < argc && output.empty() &&
          argv[i + 1][0] != '\0')
        output = argv[++i];
      else if (files.size() < 2 && argv[i][0] != '\0' && std::strcmp(argv[i], "-o") != 0 &&
               std::strcmp(argv[i], "--plate") != 0)
        files.emplace_back(argv[i]);
      else
        usage = true;
    }
    if (!usage && !files.empty()) return kestrin::run_plot(files, output, plate);
  }
  if (std::strcmp(argv[1], "--spice") == 0) {
    std::string file, output;
    bool usage = false;
    // The same scan as for --plot, but for one file: a second one sets usage, since file is no
    // longer empty.
    for (int i = 2; i < argc && !usage; ++i) {
      if (std::strcmp(argv[i], "-o") == 0 && i + 1 < argc && output.empty() &&
          argv[i + 1][0] != '\0')
        output = argv[++i];
      else if (file.empty() && argv[i][0] != '\0' && std::strcmp(argv[i], "-o") != 0)
        file = argv[i];
      else
        usage = true;
    }
    if (!usage && !file.empty()) return kestrin::run_spice(file, output);
  }
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::printf("kestrin %s\n", KESTRIN_VERSION);
    return 0;
  }
  // Reached by whatever no mode above took up, a malformed --edit included. The text goes to
  // standard error, so redirected output stays free of it, and status 2 sets wrong arguments apart
  // from the 1 of a mode that failed.
  std::fputs(kUsage, stderr);
  return 2;
}

// Every command-line mode's work ends here: a run-time error or an
// allocation failure that none of its steps took up is a message and status
// 1 (written without building a string, as memory may be short).
template <class Work>
int tool_mode(Work work) {
  // The handlers only note the text; the message is written after them, in one place for both
  // errors. Other exception types are not caught here.
  std::string_view failure;
  try {
    return work();
  } catch (const kestrin::RunError& error) {
    failure = kestrin::error_message(error.code);
  } catch (const std::bad_alloc&) {
    failure = kestrin::error_message(kestrin::kOutOfMemory);
  }
  kestrin::tool_message("kestrin: ");
  kestrin::tool_message(failure);
  kestrin::tool_message("\n");
  return 1;
}

}  // namespace

// The standard streams are claimed before anything else, ahead of the first file opened or message
// written.
int main(int argc, char** argv) {
  kestrin::claim_standard_streams();
  // --edit runs the screens as always, each line starting with its answer;
  // every other command-line mode has one end, its output checked there.
  const int start = argc >= 3 && std::strcmp(argv[1], "--edit") == 0 ? edit_start(argc, argv) : 0;
  if (start > 0) {
    // The answers are read before init_console, so a failure here is still an ordinary message and
    // exit status, with no screen set up yet.
    const int status = tool_mode([&] {
      std::optional<kestrin::EditAnswers> edit = kestrin::edit_answers(argv[2]);
      if (!edit) return 1;
      // The file name goes along only for an answers file. An empty name tells preset_answers that
      // the lines came from a tube file, so all fifteen count as given and no kept file is
      // offered. With --at 5, start - 1 accepts the first four answers and the cursor waits on the
      // fifth question.
      kestrin::preset_answers(edit->lines, edit->from_answers_file ? argv[2] : "", edit->given,
                              start - 1);
      kestrin::set_end_note(edit->end_note);
      return 0;
    });
    if (status != 0) return status;
  } else if (argc > 1) {
    // tool_finish comes last and gets the status of the mode, because output can still fail after
    // the mode itself has succeeded.
    return kestrin::tool_finish(tool_mode([&] { return handle_arguments(argc, argv); }));
  }
  kestrin::init_console();
  try {
    // The cycle does not return, so only an exception leads out of it. A RunError carries its own
    // call site; an allocation failure has none and is given the one of its handler.
    kestrin::run_tube_entry();
  } catch (const kestrin::RunError& error) {
    kestrin::error_stop(error);
  } catch (const std::bad_alloc&) {
    kestrin::error_stop({kestrin::kOutOfMemory, kestrin::CallSite::current()});
  }
}
