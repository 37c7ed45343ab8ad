// SPDX-License-Identifier: MIT
// --check and --plot on files the real program wrote and on files made by
// hand, with both standard streams redirected.
#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <regex>
#include <set>

#include "app/tube/tube_file_reader.h"
#include "console/numbers/number_text.h"
#include "support/canonical_tube_file.h"
#include "support/process.h"
#include "support/temp_dir.h"
#include "support/tube_example.h"

namespace kestrin::testing {
namespace {

// Each test gets an empty temporary directory and runs the built program in it as a child process,
// so that files given by bare name appear in its messages just as typed. A test writes tube files
// there, calls kestrin with the arguments of a mode, then compares the exit status, both output
// streams and the files left behind. Statuses seen here are 0 for done, also with warnings, 1 for
// a file or output that failed and 2 for wrong usage.
class CheckPlot : public ::testing::Test {
 protected:
  TempDir dir;
  // In a UTF-8 locale unless the test says otherwise: the output's form follows it.
  ProcessResult kestrin(std::vector<std::string> arguments, const std::string& input = "",
                        const std::string& locale = "C.UTF-8") {
    arguments.insert(arguments.begin(), kestrin_binary());
    ProcessOptions options;
    options.working_directory = dir.path();
    // LC_ALL outranks LANG and the other LC_ variables, so the locale of whoever runs the tests
    // cannot change the expected text.
    options.environment = {"LC_ALL=" + locale};
    return run_process(arguments, input, options);
  }
  // Gives the full path. Tests that name X500.TUB relative to the working directory call this only
  // to have the file written.
  std::string example_path() {
    std::string path = dir.file("X500.TUB");
    write_file(path, example_file());
    return path;
  }
};

// Here digits counts significant digits, not decimals, and a value too large for them takes an
// exponent: 1234.5 with 2 digits gives 1.2e+03. The program thus also gets numbers in that form.
// to_chars writes no terminating zero, so the string is cut at the end pointer it returns.
std::string text_of(float value, int digits) {
  char text[32];
  auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::general, digits).ptr;
  return std::string(text, end);
}

// The answers of one random tube: rising plate currents, any grid figures.
std::vector<std::string> random_answers(std::mt19937& random, const std::string& name) {
  std::uniform_real_distribution<float> unit(0, 1);
  std::uniform_int_distribution<int> digits(1, 7);
  // Both the value and its number of digits are random, so a line mixes short numbers such as 7
  // with ones that use all the digits a single can hold.
  auto number = [&](float low, float high) {
    return text_of(low + (high - low) * unit(random), digits(random));
  };
  auto eight = [&](float low, float high) {
    std::string line;
    for (int i = 0; i < 8; ++i) line.append(i ? "," : "").append(number(low, high));
    return line;
  };
  // Current i lies between (i+1)/8 and (i+1)/8 + 1/16: the first is at most .1875 and the second
  // at least .25. The gap of at least 1/16 survives rounding to three digits. Two equal neighbours
  // would make the slope between them a division by zero, and the program would not save the tube.
  std::string currents;
  for (int i = 0; i < 8; ++i)  // exact in a single, so neighbours always differ
    currents.append(i ? "," : "")
        .append(text_of(static_cast<float>(i + 1) * 0.125f + unit(random) / 16, 3));
  // The fifteen answers stand in the order of the questions. The cooling text has characters that
  // XML must escape but no comma, because a comma ends an unquoted text. The three groups of eight
  // numbers after the currents may take either sign and need no order.
  return {name,
          std::string("C").append(std::to_string(random() % 1000)).append(" & <oil>"),
          number(1000, 20000),
          number(100, 2000),
          number(2000, 10000),
          number(1, 300),
          number(.1f, 100),
          number(.1f, 100),
          number(1, 1e5f),
          number(.1f, 1e3f),
          currents,
          eight(-300, 300),
          eight(-300, 300),
          eight(-1, 1),
          eight(-1e-3f, 1e-3f)};
}

// Closes the circle between entry, file and reader: one run types and saves 25 tubes, then each
// file is read and written again and must give the same bytes. A number the reader rounds, or a
// field it loses, shows as a difference. --check then has to accept all the files in one call.
TEST_F(CheckPlot, EveryFileTheProgramWritesReadsBackAndWritesTheSameBytes) {
  std::mt19937 random(20261224);
  // Answers end with a carriage return, while S, N and E are single keys with nothing after them.
  // Each S saves the tube just entered, each N starts the next one and the E at the very end
  // leaves the program.
  std::string script = example_script("\r") + "S";
  std::vector<std::string> names = {"X500"};
  for (int t = 0; t < 24; ++t) {
    names.push_back(std::string("R").append(std::to_string(t)));
    script += "N";
    for (const std::string& answer : random_answers(random, names.back())) script += answer + "\r";
    script += "S";
  }
  ProcessResult entry = run_process({kestrin_binary()}, script + "E", dir.path());
  // On failure only the last 600 characters of the screens are shown, which is where the refused
  // answer stands.
  ASSERT_EQ(entry.exit_status, 0) << entry.out.substr(
      entry.out.size() > 600 ? entry.out.size() - 600 : 0);
  std::vector<std::string> files;
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    files.push_back(dir.file(name + ".TUB"));
    std::string bytes = read_file(files.back());
    ASSERT_FALSE(bytes.empty());
    TubeFileReading reading = read_tube_file(bytes);
    // Random grid figures are far from those of a real tube, yet reading alone must not warn about
    // them: any warning here counts as a failure of the format.
    for (const FileWarning& w : reading.warnings) ADD_FAILURE() << w.text;
    EXPECT_EQ(canonical_tube_file(reading.tube), bytes);
  }
  EXPECT_EQ(read_file(files[0]), example_file());
  ProcessResult check = kestrin([&] {
    std::vector<std::string> a = {"--check"};
    a.insert(a.end(), files.begin(), files.end());
    return a;
  }());
  EXPECT_EQ(check.exit_status, 0) << check.err;
  EXPECT_EQ(check.err, "");
  // The report of each file is headed by its name on a line of its own, so the newline keeps
  // R1.TUB from being found inside a longer text.
  for (const std::string& file : files) EXPECT_NE(check.out.find(file + "\n"), std::string::npos);
}

TEST_F(CheckPlot, CheckShowsTheWorkedExample) {
  example_path();
  ProcessResult r = kestrin({"--check", "X500.TUB"});
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_EQ(r.err, "");
  // The row for segment 5 can be worked out by hand. At 3000 V the grid goes from 15 V to 20.25 V
  // between .625 A and .75 A, so the slope is 5.25 / .125 = 42 V/A and the voltage at 0 A is 15 -
  // 42 * .625 = -11.25 V.
  for (const char* shown :
       {"X500.TUB\n", "  tube                  X500\n", "  cooling               AIR\n",
        "2000 V low, 3000 V high, 4000 V maximum", "7.5 pF cathode-grid, 6.5 pF plate-grid",
        "500 W plate, 20 W grid",
        "    5  .625   .75     52   -10.5     42  -11.25   .1806   .0586   .1218   .0293\n",
        "  no warnings\n"})
    EXPECT_NE(r.out.find(shown), std::string::npos) << shown << "\n" << r.out;
}

TEST_F(CheckPlot, ExitStatusAndMessages) {
  std::string good = example_path();
  std::string bad = dir.file("BAD.TUB");
  write_file(bad, example_file().substr(0, example_file().size() - 4));
  // The good file comes first and two different failures follow. One failure is enough for status
  // 1, but it must not stop the files after it from being read.
  ProcessResult r = kestrin({"--check", good, "missing.TUB", bad});
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_NE(r.out.find(good + "\n"), std::string::npos);  // the good one is still shown
  EXPECT_NE(r.err.find("missing.TUB: cannot read: No such file or directory\n"), std::string::npos)
      << r.err;
  EXPECT_NE(
      r.err.find(bad + ": line 18, field 1: expected a quoted text, found the end of the file\n"),
      std::string::npos)
      << r.err;

  // An endless device is not read to its end; a directory is not a file.
  r = kestrin({"--check", "/dev/zero", dir.path()});
  EXPECT_EQ(r.exit_status, 1);
  // The limit is 4 MiB, 4 * 1024 * 1024 bytes. The whole of the error output is compared, so
  // neither file may add a second message.
  EXPECT_EQ(r.err, "/dev/zero: not a tube data file: larger than 4194304 bytes\n" + dir.path() +
                       ": cannot read: Is a directory\n");

  r = kestrin({"--plot", bad});
  EXPECT_EQ(r.exit_status, 1);
  // A file that cannot be read must not leave the start of a picture on standard output, where it
  // could be taken for a whole one.
  EXPECT_EQ(r.out, "");

  // Wrong usage is told from a failed file by status 2. Refused are a mode without files, a third
  // tube on one plot, -o without a name, without a tube or given twice, --plate without a tube,
  // given twice or not directly after --plot, and an unknown mode. The first entry spells out its
  // type because nested braces alone do not let the compiler deduce the type of the list.
  for (std::vector<std::string> usage : {std::vector<std::string>{"--check"},
                                         {"--check", "--brief"},
                                         {"--plot"},
                                         {"--plot", good, good, good},
                                         {"--plot", good, "-o"},
                                         {"--plot", "-o", "x.svg"},
                                         {"--plot", good, "-o", "a.svg", "-o", "b.svg"},
                                         {"--plot", "--plate"},
                                         {"--plot", good, "--plate"},
                                         {"--plot", "--plate", "--plate", good},
                                         {"--chek", good}}) {
    SCOPED_TRACE(usage.back());
    ProcessResult u = kestrin(usage);
    EXPECT_EQ(u.exit_status, 2);
    EXPECT_NE(u.err.find("usage: kestrin"), std::string::npos);
    EXPECT_EQ(u.out, "");
  }
}

// Every command-line mode makes sure its output reached standard output: a
// full disk there is a failure with the system's reason.
TEST_F(CheckPlot, OutputThatStandardOutputRefusesFails) {
  example_path();
  // The full device, made here where that can be done (as root).
  std::string full = dir.file("full");
  // Major 1, minor 7 is the Linux device on which every write fails with \"no space left\". Making
  // the node needs privileges, so an ordinary user falls back on the system's own.
  if (mknod(full.c_str(), S_IFCHR | 0666, makedev(1, 7)) != 0) full = "/dev/full";
  for (std::vector<std::string> mode : {std::vector<std::string>{"--help"},
                                        {"--version"},
                                        {"--check", "X500.TUB"},
                                        {"--plot", "X500.TUB"}}) {
    SCOPED_TRACE(mode[0]);
    mode.insert(mode.begin(), kestrin_binary());
    ProcessOptions options;
    options.working_directory = dir.path();
    options.output_file = full;
    ProcessResult r = run_process(mode, "", options);
    EXPECT_EQ(r.exit_status, 1);
    // Short texts such as the version can sit in a buffer until the program ends, so this failure
    // shows only when the last flush is checked too.
    EXPECT_EQ(r.err, "kestrin: write error: No space left on device\n");
  }
}

// The plot's temporary is removed by a terminating signal as the data
// entry's is, also one that comes right after it is made (raised there by a
// test-only hook).
TEST_F(CheckPlot, SignalRightAfterThePlotsTemporaryIsMadeRemovesIt) {
  example_path();
  for (int signal_number : {SIGHUP, SIGINT, SIGTERM}) {
    SCOPED_TRACE(signal_number);
    // Written anew for each signal, so that every round starts from the same old content.
    write_file(dir.file("old.svg"), "older");
    ProcessOptions options;
    options.working_directory = dir.path();
    options.environment = {"KESTRIN_TEST_SIGNAL_AT_TEMPORARY=" + std::to_string(signal_number)};
    ProcessResult r =
        run_process({kestrin_binary(), "--plot", "X500.TUB", "-o", "old.svg"}, "", options);
    // run_process reports death by a signal as a shell does, 128 plus its number: 130 for SIGINT,
    // which is 2. A program that cleaned up and then exited normally would not pass.
    EXPECT_EQ(r.exit_status, 128 + signal_number);
    EXPECT_EQ(read_file(dir.file("old.svg")), "older");
    std::set<std::string> entries;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
      entries.insert(entry.path().filename());
    // The full list of names is compared, so a temporary is noticed whatever it is called.
    EXPECT_EQ(entries, (std::set<std::string>{"X500.TUB", "old.svg"}));
  }
}

// A hand-made file whose texts hold every character XML and terminals care for.
std::string nasty_file() {
  std::string file = example_file();
  // The zero byte is appended as a character of its own because a string made from a literal stops
  // at the first zero. Of the two quotes at the end, the first belongs to the text and the second
  // closes it. Offsets found before this replacement no longer hold, so the next one searches
  // again.
  file.replace(file.find("\"AIR\""), 5,
               std::string("\"A&<b>'q\x01\x1b[31m\x7f") + '\0' + "\xe6\"\"");
  file.replace(file.find("\"X500\""), 6, "\"X&5<0>\"");
  return file;
}

TEST_F(CheckPlot, TextsNeverReachTheTerminalAsControlCodes) {
  write_file(dir.file("N.TUB"), nasty_file());
  ProcessResult r = kestrin({"--check", "N.TUB"});
  EXPECT_EQ(r.exit_status, 0);
  // Each control byte is shown as the picture the DOS character set has for it: 01 as a face, 1B
  // as an arrow, 7F as a house, and E6 as the micro sign. Without its escape byte, [31m is plain
  // text and colours nothing.
  EXPECT_NE(r.out.find("  cooling               A&<b>'q\u263A\u2190[31m\u2302\u2400\u00B5\"\n"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("N.TUB: line 17, field 1: warning: the text holds a double quote"),
            std::string::npos);
  for (char c : r.out + r.err)
    EXPECT_TRUE(c == '\n' || static_cast<unsigned char>(c) >= 0x20) << int(c);
  // Nor do the names of files.
  r = kestrin({"--check", "a\x1b]0;x\x07"});
  EXPECT_EQ(r.exit_status, 1);
  // Sent raw, this name would be a sequence that sets the title of a terminal window. Its bytes 1B
  // and 07 come out as an arrow and a bullet instead.
  EXPECT_EQ(r.err, "a\u2190]0;x\u2022: cannot read: No such file or directory\n");
}

// Outside UTF-8 the texts come in the locale's own bytes: no UTF-8 byte can
// act there as a C1 control (0x90 starts a device control string in an
// 8-bit terminal and swallows what follows).
TEST_F(CheckPlot, TextsComeInTheLocalesCharset) {
  std::string file = example_file();
  file.replace(file.find("\"AIR\""), 5, "\"A\x82\xE6\x01\xCD\x90\"");  // é µ ☺ ═ É
  write_file(dir.file("L.TUB"), file);
  for (const char* locale : {"en_US.ISO-8859-1", "C"}) {
    SCOPED_TRACE(locale);
    ProcessResult r = kestrin({"--check", "L.TUB"}, "", locale);
    EXPECT_EQ(r.exit_status, 0);
    for (char c : r.out + r.err) {
      auto byte = static_cast<unsigned char>(c);
      // Besides the controls below 20 and the delete byte, 80 to 9F must not occur, since those
      // are the C1 controls of an 8-bit terminal. Bytes from A0 up are letters and signs there.
      EXPECT_TRUE(c == '\n' || (byte >= 0x20 && byte != 0x7F && (byte < 0x80 || byte >= 0xA0)))
          << int(byte);
    }
    if (std::string(locale) == "C") {
      EXPECT_NE(r.out.find("  cooling               A"), std::string::npos) << r.out;
    } else {
      // Latin-1 has é, µ and É as E9, B5 and C9. The face and the double line between them have no
      // place in it, so the text is tested in two pieces around them.
      EXPECT_NE(r.out.find("  cooling               A\xE9\xB5"), std::string::npos) << r.out;
      EXPECT_NE(r.out.find("\xC9\n"), std::string::npos) << r.out;
    }
  }
}

// Appends to titles in the order of the drawing and does not empty it first. The texts come out as
// they stand in the SVG, with entities still escaped; that escaping is also why a title can be
// matched up to the next angle bracket.
void svg_titles_of_segments(const std::string& svg, std::vector<std::string>& titles) {
  std::regex segment("<path class=\"segment\"[^>]*><title>([^<]*)</title></path>");
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), segment);
       it != std::sregex_iterator(); ++it)
    titles.push_back((*it)[1]);
}

// True only when xmllint ran and found no error. Where xmllint is not installed the shell's status
// is not zero either, so the test fails and is not skipped. The path is put between single quotes
// and must not contain one.
bool well_formed_xml(const std::string& path) {
  std::string command = "xmllint --noout '" + path + "'";
  return std::system(command.c_str()) == 0;
}

TEST_F(CheckPlot, PlotOfTheWorkedExample) {
  example_path();
  ProcessResult r = kestrin({"--plot", "X500.TUB"});
  ASSERT_EQ(r.exit_status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  write_file(dir.file("stdout.svg"), r.out);
  EXPECT_TRUE(well_formed_xml(dir.file("stdout.svg")));
  // rfind with position 0 can match only at the start, so a result of 0 means \"begins with\". The
  // tests use this form throughout.
  EXPECT_EQ(
      r.out.rfind(
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\"",
          0),
      0u);
  EXPECT_NE(r.out.find("<title>X500 (AIR): transfer characteristic at 2000 V and 3000 V</title>"),
            std::string::npos);

  // Every segment at both plate voltages, with the file's values.
  std::vector<std::string> titles;
  svg_titles_of_segments(r.out, titles);
  // Eight points bound seven segments, drawn once for each of the two plate voltages. The low
  // voltage comes first, so segment i is titles[i] at 2000 V and titles[7 + i] at 3000 V. The
  // indexes below need this count, which is why it is asserted.
  ASSERT_EQ(titles.size(), 14u);
  TubeFile tube = read_tube_file(example_file()).tube;
  // Expected numbers pass through the program's own formatting, so this part tests which value
  // stands where and not how numbers look. The literal titles further down fix the look.
  auto text = [](double v, NumberKind kind) {
    return std::string(record_number_text(number_text(v, kind)));
  };
  for (std::size_t i = 0; i < static_cast<std::size_t>(kSegments); ++i) {
    const TubeFileSegment& s = tube.segments[i];
    std::string span =
        "plate current " +
        text(static_cast<double>(s.plate_current_start), NumberKind::single_precision) + " A to " +
        text(static_cast<double>(s.plate_current_end), NumberKind::single_precision) + " A";
    std::string seg = "segment " + std::to_string(i + 1);
    EXPECT_EQ(titles[i].rfind(seg + " at 2000 V: " + span, 0), 0u) << titles[i];
    EXPECT_EQ(titles[7 + i].rfind(seg + " at 3000 V: " + span, 0), 0u) << titles[7 + i];
    EXPECT_NE(
        titles[i].find("(slope " + text(s.row.slope_low, NumberKind::double_precision) + " V/A, " +
                       text(s.row.intercept_low, NumberKind::double_precision) + " V at 0 A)"),
        std::string::npos)
        << titles[i];
  }
  // Below, the grid currents as --check reads them back, point by point;
  // the table's adjusted ones only in the tooltips.
  ProcessResult check = kestrin({"--check", "X500.TUB"});
  // The closing newline is only looked at, not consumed. Each match begins with a newline, so
  // eating it would hide every second row. Exactly six numbers must fill the line, which keeps out
  // the wider rows of the segment table.
  std::regex row("\\n +([1-8]) +[.0-9]+ +([-.0-9]+) +([-.0-9]+) +([-.0-9]+) +([-.0-9]+)(?=\\n)");
  std::vector<std::string> expected;
  // Two passes over the same eight rows give the order of the drawing: all points at the low
  // voltage from column 4, then all at the high one from column 5.
  for (int c = 0; c < 2; ++c)
    for (auto it = std::sregex_iterator(check.out.begin(), check.out.end(), row);
         it != std::sregex_iterator(); ++it)
      expected.push_back("point " + (*it)[1].str() + (c == 0 ? " at 2000 V" : " at 3000 V") +
                         ": grid current " + (*it)[c == 0 ? 4 : 5].str() + " A (adjusted ");
  ASSERT_EQ(expected.size(), 16u) << check.out;
  std::regex point("<circle [^>]*class=\"grid-point\"[^>]*><title>([^<]*)</title>");
  std::vector<std::string> points;
  for (auto it = std::sregex_iterator(r.out.begin(), r.out.end(), point);
       it != std::sregex_iterator(); ++it)
    points.push_back((*it)[1]);
  ASSERT_EQ(points.size(), 16u);
  // The expected text stops at the opening of the bracket, so only the beginning is compared: the
  // adjusted current is not in this table.
  for (std::size_t k = 0; k < 16; ++k) EXPECT_EQ(points[k].rfind(expected[k], 0), 0u) << points[k];
  EXPECT_EQ(points[1],
            "point 2 at 2000 V: grid current .0938 A (adjusted .0931 A), grid voltage 5 V");
  EXPECT_EQ(r.out.find("adjusted grid current"), std::string::npos);
  // Each axis in the unit that reads best: amperes above, milliamperes below.
  EXPECT_NE(r.out.find("plate current I<tspan font-size=\"75%\" dy=\"0.3333em\">b</tspan>"
                       "<tspan dy=\"-0.25em\"> (A)</tspan>"),
            std::string::npos);
  EXPECT_NE(r.out.find("grid current I<tspan font-size=\"75%\" dy=\"0.3333em\">g</tspan>"
                       "<tspan dy=\"-0.25em\"> (mA)</tspan>"),
            std::string::npos);
  // Traced by hand: from 22 V to 28.5 V over .125 A is 6.5 / .125 = 52 V/A, and 22 - 52 * .625 =
  // -10.5 V at 0 A.
  EXPECT_EQ(titles[4],
            "segment 5 at 2000 V: plate current .625 A to .75 A, grid voltage 22 V to 28.5 V "
            "(slope 52 V/A, -10.5 V at 0 A)");
  EXPECT_EQ(r.out.find("class=\"warning\""), std::string::npos);
}

TEST_F(CheckPlot, PlotEscapesTextsAndMarksWarnings) {
  std::string file = nasty_file();
  // In segment 4 the grid goes from 16 V to 22 V over .125 A, which makes the correct slope 6 /
  // .125 = 48 V/A.
  file.replace(file.find(".5,.625,48,"), 11, ".5,.625,480,");  // a slip: ten times the slope
  write_file(dir.file("N.TUB"), file);
  ProcessResult r = kestrin({"--plot", "N.TUB", "-o", "n.svg"});
  ASSERT_EQ(r.exit_status, 0) << r.err;
  // With -o the picture goes to the file alone, and the warnings go to standard error without
  // changing the status.
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find("N.TUB: line 9, field 3: warning: the grid-voltage slope 480 V/A"),
            std::string::npos)
      << r.err;
  std::string svg = read_file(dir.file("n.svg"));
  EXPECT_TRUE(well_formed_xml(dir.file("n.svg")));
  EXPECT_NE(svg.find("A&amp;&lt;b&gt;&apos;q\u263A\u2190[31m\u2302\u2400\u00B5&quot;"),
            std::string::npos);
  EXPECT_NE(svg.find("X&amp;5&lt;0&gt;"), std::string::npos);
  // XML 1.0 forbids most control characters even as numeric references, so escaping is not enough
  // for them: they have to be replaced by visible signs.
  for (char c : svg) EXPECT_TRUE(c == '\n' || static_cast<unsigned char>(c) >= 0x20) << int(c);
  // Each warning is marked: the slip on its segment, the quote by the title, and listed.
  std::regex badge("<g class=\"warning\"><title>warning (\\d+): line (\\d+), field (\\d+): ");
  std::set<std::string> marked;
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), badge); it != std::sregex_iterator();
       ++it)
    marked.insert((*it)[2].str() + "," + (*it)[3].str());
  EXPECT_EQ(marked, (std::set<std::string>{"9,3", "9,4", "17,1"}));
}

TEST_F(CheckPlot, OutputFileIsReplacedOnlyByAWholeSvg) {
  example_path();
  // Only the first number of a tube file, so reading fails before there is anything to draw.
  write_file(dir.file("BAD.TUB"), "2000\r\n");
  write_file(dir.file("old.svg"), "older");
  EXPECT_EQ(kestrin({"--plot", "BAD.TUB", "-o", "old.svg"}).exit_status, 1);
  EXPECT_EQ(read_file(dir.file("old.svg")), "older");

  // A rename that fails (a directory in the way) leaves no temporary behind.
  std::filesystem::create_directory(dir.file("in_the_way.svg"));
  ProcessResult r = kestrin({"--plot", "X500.TUB", "-o", "in_the_way.svg"});
  EXPECT_EQ(r.exit_status, 1);
  // Only the beginning is compared, since the system's reason for not renaming a file onto a
  // directory is not fixed here.
  EXPECT_EQ(r.err.rfind("in_the_way.svg: cannot write: ", 0), 0u) << r.err;
  r = kestrin({"--plot", "X500.TUB", "-o", "missing/x.svg"});
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_EQ(r.err, "missing/x.svg: cannot write: No such file or directory\n");

  // The old file is replaced by a new one, which would otherwise get the default mode. An unusual
  // mode shows whether it was carried over.
  std::filesystem::permissions(dir.file("old.svg"), std::filesystem::perms(0640));
  r = kestrin({"--plot", "X500.TUB", "-o", "old.svg"});
  EXPECT_EQ(r.exit_status, 0) << r.err;
  // The picture must be the same bytes on both ways out, so nothing in it may depend on the time
  // or on the name given to -o.
  EXPECT_EQ(read_file(dir.file("old.svg")), kestrin({"--plot", "X500.TUB"}).out);
  EXPECT_EQ(std::filesystem::status(dir.file("old.svg")).permissions(),
            std::filesystem::perms(0640));
  std::set<std::string> entries;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
    entries.insert(entry.path().filename());
  // The directory has seen four attempts with -o by now, three of them failed. This one list shows
  // that none left a temporary.
  EXPECT_EQ(entries, (std::set<std::string>{"X500.TUB", "BAD.TUB", "old.svg", "in_the_way.svg"}));
}

// -o takes the data entry's way of writing a file: a device is written as
// it is, a symbolic link is followed and stays a link.
TEST_F(CheckPlot, OutputOntoADeviceOrALink) {
  example_path();
  const std::string svg = kestrin({"--plot", "X500.TUB"}).out;
  std::filesystem::create_directory(dir.file("sub"));
  write_file(dir.file("sub/target.svg"), "older");
  // A relative target counts from the directory of the link, so the program has to resolve it from
  // there.
  std::filesystem::create_symlink("sub/target.svg", dir.file("link.svg"));
  ProcessResult r = kestrin({"--plot", "X500.TUB", "-o", "link.svg"});
  EXPECT_EQ(r.exit_status, 0) << r.err;
  EXPECT_TRUE(std::filesystem::is_symlink(dir.file("link.svg")));
  EXPECT_EQ(read_file(dir.file("sub/target.svg")), svg);

  // A copy of the null device, made here (as root).
  const std::string null = dir.file("null");
  // Major 1, minor 3 is the null device. A rename onto it would put an ordinary file in its place,
  // which the test for a character device would notice. Without the right to make the node this
  // part is passed over.
  if (mknod(null.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0) {
    r = kestrin({"--plot", "X500.TUB", "-o", "null"});
    EXPECT_EQ(r.exit_status, 0) << r.err;
    EXPECT_TRUE(std::filesystem::is_character_file(null)) << "the device stays";
  }
  std::set<std::string> entries;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
    entries.insert(entry.path().filename());
  // The node exists only when mknod succeeded, so it is taken out before the comparison. The
  // iterator does not go into sub, so what lies there is not listed.
  entries.erase("null");
  EXPECT_EQ(entries, (std::set<std::string>{"X500.TUB", "sub", "link.svg"}));
}

// As another user: a read-only file and a read-only directory refuse -o; a
// file that user may write in a directory that takes no new file is
// rewritten where it stands. In a sticky world-writable directory, a link
// that neither that user nor the directory's owner made is not followed
// (a planted link), dangling or not.
TEST_F(CheckPlot, OutputRefusalsAsAnotherUser) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to run the program as another user";
  const passwd* nobody = getpwnam("nobody");
  if (nobody == nullptr) GTEST_SKIP() << "there is no user nobody";
  // The other user has to pass through this directory to reach the program, the tube file and the
  // directories made below.
  ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
  // The built program may lie where that user cannot enter, so a copy is run from here.
  const std::string binary = dir.file("kestrin");
  std::filesystem::copy_file(kestrin_binary(), binary);
  ASSERT_EQ(chmod(binary.c_str(), 0755), 0);
  write_file(dir.file("X500.TUB"), example_file());
  ASSERT_EQ(chmod(dir.file("X500.TUB").c_str(), 0644), 0);
  const std::string svg = kestrin({"--plot", "X500.TUB"}).out;
  // The tube file is given by its full path because each run works in another directory, while the
  // output name stays relative and appears unchanged in the messages.
  auto plot_as = [&](uid_t user, gid_t group, const std::string& where, const std::string& out) {
    ProcessOptions options;
    options.working_directory = where;
    options.user = user;
    options.group = group;
    options.copy_of_program = true;
    return run_process({binary, "--plot", dir.file("X500.TUB"), "-o", out}, "", options);
  };
  // The mode is set by chmod after the directory exists, because the umask would take bits such as
  // world-writable from one given at creation.
  auto mkdir_as = [&](const std::string& name, mode_t mode, uid_t owner) {
    std::string where = dir.file(name);
    std::filesystem::create_directory(where);
    EXPECT_EQ(chown(where.c_str(), owner, owner == 0 ? 0 : nobody->pw_gid), 0);
    EXPECT_EQ(chmod(where.c_str(), mode), 0);
    return where;
  };
  const uid_t user = nobody->pw_uid;
  const gid_t group = nobody->pw_gid;

  std::string open_dir = mkdir_as("open", 0755, user);
  write_file(open_dir + "/ro.svg", "older");
  ASSERT_EQ(chown((open_dir + "/ro.svg").c_str(), user, group), 0);
  ASSERT_EQ(chmod((open_dir + "/ro.svg").c_str(), 0444), 0);
  // The directory belongs to this user, so a rename could replace the file in spite of its mode.
  // The refusal shows that the file's own read-only mode is respected.
  ProcessResult r = plot_as(user, group, open_dir, "ro.svg");
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_EQ(r.err, "ro.svg: cannot write: Permission denied\n");
  EXPECT_EQ(read_file(open_dir + "/ro.svg"), "older");

  // Mode 0555 takes the right to add names even from the owner, so no temporary can be made here.
  // The test itself, as root, still can put old.svg in.
  std::string locked = mkdir_as("locked", 0555, user);
  r = plot_as(user, group, locked, "new.svg");
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_EQ(r.err, "new.svg: cannot write: Permission denied\n");
  EXPECT_TRUE(std::filesystem::is_empty(locked));
  // The old content is long on purpose: when a shorter picture is written over it in place, the
  // tail would remain unless the file is also cut.
  write_file(locked + "/old.svg", std::string(50000, 'o'));
  ASSERT_EQ(chown((locked + "/old.svg").c_str(), user, group), 0);
  struct stat before {};
  ASSERT_EQ(stat((locked + "/old.svg").c_str(), &before), 0);
  r = plot_as(user, group, locked, "old.svg");
  EXPECT_EQ(r.exit_status, 0) << r.err;
  EXPECT_EQ(read_file(locked + "/old.svg"), svg);
  struct stat after {};
  ASSERT_EQ(stat((locked + "/old.svg").c_str(), &after), 0);
  // A rename would bring in a new file with another inode number, so the same number proves that
  // the existing file was written.
  EXPECT_EQ(after.st_ino, before.st_ino) << "rewritten in place";

  std::string shared = mkdir_as("shared", 01777, 0);
  write_file(dir.file("victim.svg"), "victim");
  std::filesystem::create_symlink(dir.file("victim.svg"), shared + "/planted.svg");
  std::filesystem::create_symlink(dir.file("created.svg"), shared + "/dangling.svg");
  // lchown changes the owner of the link itself. chown would follow it, change victim.svg in one
  // case and fail on the missing target in the other.
  for (const char* link : {"/planted.svg", "/dangling.svg"})
    ASSERT_EQ(lchown((shared + link).c_str(), user, group), 0);
  for (const char* out : {"planted.svg", "dangling.svg"}) {
    SCOPED_TRACE(out);
    // Run as root, whom file modes do not stop, so the refusal can come only from the rule about
    // who made the link.
    r = plot_as(0, 0, shared, out);
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_EQ(r.err, std::string(out) + ": cannot write: Permission denied\n");
  }
  EXPECT_EQ(read_file(dir.file("victim.svg")), "victim");
  // Following the dangling link would have created its target, so its absence matters as much as
  // the unchanged victim.
  EXPECT_FALSE(std::filesystem::exists(dir.file("created.svg")));
  // The saver's own link there is followed.
  std::filesystem::create_symlink(dir.file("victim.svg"), shared + "/own.svg");
  // This link was made by the test as root and not given away, so its owner is the user who saves.
  r = plot_as(0, 0, shared, "own.svg");
  EXPECT_EQ(r.exit_status, 0) << r.err;
  EXPECT_EQ(read_file(dir.file("victim.svg")), svg);
}

// Standard input as "-", one line a file, a DOS end-of-file mark, a short
// file named at its first bad line.
TEST_F(CheckPlot, StandardInputBriefLinesAndDosFiles) {
  ProcessResult r = kestrin({"--check", "-"}, example_file());
  EXPECT_EQ(r.exit_status, 0) << r.err;
  EXPECT_EQ(r.out.rfind("(standard input)\n  tube                  X500\n", 0), 0u) << r.out;
  EXPECT_NE(r.out.find("  no warnings\n"), std::string::npos);

  write_file(dir.file("DOS.TUB"), example_file() + "\x1a");
  write_file(dir.file("SHORT.TUB"), "abc\r\n3000\r\n");
  std::string slip = example_file();
  // The line ends on both sides are part of the search, so only a line that is exactly 160
  // matches.
  slip.replace(slip.find("\r\n160\r\n"), 7, "\r\n1600\r\n");  // mu ten times
  write_file(dir.file("SLIP.TUB"), slip);
  // X500.TUB was never written in this test, so two of the four files fail and two are listed. The
  // failures give status 1; the warnings of the other two would not.
  r = kestrin({"--check", "--brief", "X500.TUB", "SHORT.TUB", "DOS.TUB", "SLIP.TUB"});
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_EQ(r.err,
            "X500.TUB: cannot read: No such file or directory\n"
            "SHORT.TUB: line 1, field 1: expected a number, found \"abc\"\n");
  EXPECT_EQ(r.out,
            "DOS.TUB: 2000 V low, 3000 V high, 4000 V maximum; amplification factor 160; plate "
            "dissipation 500 W; 1 warning\n"
            "SLIP.TUB: 2000 V low, 3000 V high, 4000 V maximum; amplification factor 1600; plate "
            "dissipation 500 W; 1 warning\n");
  r = kestrin({"--check", "DOS.TUB"});
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_NE(
      r.out.find("DOS.TUB: line 19, field 1: warning: a Ctrl-Z (1A hex) after the last line, "
                 "as DOS tools leave: whether the companion program accepts it is not known\n"),
      std::string::npos)
      << r.out;
}

// A tube typed into the program through redirected input, once with each
// kind of slip: --check names the point (or the line of the value).
TEST_F(CheckPlot, SlipsTypedIntoTheProgramAreNamedByPoint) {
  struct Typed {
    const char* name;
    int answer;  // of example_answers()
    const char* typed;
    const char* named;
  };
  // Each entry changes one answer of the worked example: 28.5 without its place (PT), a minus
  // before 10 (SIGN), milliamperes typed for amperes (MA), 16 for 160 (MU), 10 for 1 (IB). The
  // number is the index of the answer, counted from 0. Where a whole row is wrong the warning
  // names points 1-8 and not a single one.
  const Typed slips[] = {
      {"PT", 11, "0,5,10.5,16,22,2.85,35,42",
       // The curve's value there is an estimate of a fit, to a tenth of a
       // volt, which the last bits of a platform's logarithms may move.
       "PT.TUB: point 6: warning: Eg at 2000 V is 2.85 V, far below the curve through the other "
       "points ("},
      {"SIGN", 12, "-4,.5,5.25,-10,15,20.25,25.5,31",
       "SIGN.TUB: point 4: warning: Eg at 3000 V is -10 V, below the 5.25 V of point 3"},
      {"DIGITS", 13, ".0625,.09375,.125,.15625,.1875,.25,.3125,.573",
       "DIGITS.TUB: point 8: warning: Ig at 2000 V is .573 A, far above"},
      {"MA", 14, "31.25,46.875,62.5,93.75,125,156.25,187.5,250",
       "MA.TUB: points 1-8: warning: the grid currents at 3000 V lie above the plate currents"},
      {"EGSWAP", 11, "-4,.5,5.25,10,15,20.25,25.5,31",
       "EGSWAP.TUB: points 1-8: warning: the grid voltages at 3000 V lie above those at 2000 V"},
      {"MU", 5, "16", "MU.TUB: line 3, field 1: warning: the amplification factor 16 does not fit"},
      {"IB", 10, ".125,.25,.375,.5,.625,.75,.875,10",
       "IB.TUB: point 8: warning: both grid voltages, 42 V at 2000 V and 31 V at 3000 V"},
  };
  std::string script;
  for (const Typed& slip : slips) {
    std::vector<std::string> answers = example_answers();
    answers[0] = slip.name;
    answers[static_cast<std::size_t>(slip.answer)] = slip.typed;
    // The low row already holds the high voltages, so putting the low ones here completes the
    // exchange. With only one row changed both would be equal, and neither would lie above the
    // other.
    if (std::string(slip.name) == "EGSWAP") answers[12] = example_answers()[11];
    for (const std::string& a : answers) script += a + "\r";
    script += "SN";
  }
  // The last N of the loop has opened another tube, so the worked example is typed to complete it
  // before E. Status 0 shows that data entry accepts all these slips; it is --check that finds
  // them.
  ProcessResult entry =
      run_process({kestrin_binary()}, script + std::string(example_script("\r")) + "E", dir.path());
  ASSERT_EQ(entry.exit_status, 0);
  for (const Typed& slip : slips) {
    SCOPED_TRACE(slip.name);
    ProcessResult r = kestrin({"--check", std::string(slip.name) + ".TUB"});
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_NE(r.out.find(slip.named), std::string::npos) << r.out;
  }
}

// The high plate voltage's values are sums of two table values: shown at
// the table's four decimals, never with double-precision noise (1001.9999
// - 1001 is .9999000000000251 in double).
TEST_F(CheckPlot, SumsOfTableValuesShowFourDecimals) {
  std::string file = example_file();
  // The fields are start, end, slope and its change to the high voltage, then the value at 0 A and
  // its change. Originally 56 - 12 = 44 V/A and -14 + 1 = -13 V. With the new pair the high slope
  // is 1001.9999 - 1001 = .9999, and the value at 0 A stays -13 V.
  file.replace(file.find(".875,1,56,-12,-14,1,"), 20, ".875,1,1001.9999,-1001,-14,1,");
  write_file(dir.file("SUM.TUB"), file);
  ProcessResult check = kestrin({"--check", "SUM.TUB"});
  EXPECT_NE(check.out.find("1001.9999     -14  .9999     -13"), std::string::npos) << check.out;
  ProcessResult plot = kestrin({"--plot", "SUM.TUB"});
  std::vector<std::string> titles;
  svg_titles_of_segments(plot.out, titles);
  ASSERT_EQ(titles.size(), 14u);
  // Five or more decimals count as noise, because table values have at most four.
  const std::regex noise("\\.\\d{5,}"), tooltip("<title>([^<]*)</title>");
  for (auto it = std::sregex_iterator(plot.out.begin(), plot.out.end(), tooltip);
       it != std::sregex_iterator(); ++it)
    if ((*it)[1].str().rfind("warning ", 0) != 0) {  // the check's own texts
      EXPECT_FALSE(std::regex_search((*it)[1].str(), noise)) << (*it)[1];
    }
  // Index 13 is the last title, segment 7 at the high voltage, the one place where the changed sum
  // is drawn.
  EXPECT_NE(titles[13].find("(slope .9999 V/A, -13 V at 0 A)"), std::string::npos) << titles[13];
}

TEST_F(CheckPlot, TwoTubesOnOnePlot) {
  example_path();
  std::string other = example_file();
  other.replace(other.find("\"X500\""), 6, "\"Y600\"");
  other.replace(other.find("\r\n3000\r\n"), 8, "\r\n3100\r\n");
  write_file(dir.file("Y600.TUB"), other);
  ProcessResult r = kestrin({"--plot", "X500.TUB", "Y600.TUB", "-o", "both.svg"});
  ASSERT_EQ(r.exit_status, 0) << r.err;
  std::string svg = read_file(dir.file("both.svg"));
  EXPECT_TRUE(well_formed_xml(dir.file("both.svg")));
  EXPECT_NE(svg.find("<title>X500 (AIR) and Y600 (AIR): transfer characteristic at 2000 V and "
                     "3000 V; 2000 V and 3100 V</title>"),
            std::string::npos);
  for (const char* legend : {">X500 2000 V<", ">X500 3000 V<", ">Y600 2000 V<", ">Y600 3100 V<"})
    EXPECT_NE(svg.find(legend), std::string::npos) << legend;
  std::vector<std::string> titles;
  svg_titles_of_segments(svg, titles);
  // Fourteen titles for each tube. Index 21 below is 14 for the first tube plus 7 for the low
  // voltage of the second, hence segment 1 at 3100 V. With two tubes the title also names the tube
  // in brackets; alone it does not.
  ASSERT_EQ(titles.size(), 28u);
  // Tube by tube, low plate voltage first.
  EXPECT_EQ(titles[21].rfind("segment 1 at 3100 V (Y600): ", 0), 0u) << titles[21];
  // The first tube's picture alone is the one --plot draws for it.
  ProcessResult one = kestrin({"--plot", "X500.TUB"});
  std::vector<std::string> alone;
  svg_titles_of_segments(one.out, alone);
  ASSERT_EQ(alone.size(), 14u);
  EXPECT_EQ(alone[0].rfind("segment 1 at 2000 V: plate current", 0), 0u) << alone[0];
  r = kestrin({"--plot", "X500.TUB", "missing.TUB", "-o", "none.svg"});
  EXPECT_EQ(r.exit_status, 1);
  // One unreadable file is enough to stop the whole plot: the tube that could be read is not drawn
  // alone.
  EXPECT_FALSE(std::filesystem::exists(dir.file("none.svg")));
  // The list names each warning's file as the messages do (its name is
  // UTF-8, not a text of the file's own code page).
  std::string slip = example_file();
  slip.replace(slip.find(".5,.625,48,"), 11, ".5,.625,480,");
  // The name is two bytes in UTF-8. Taken for DOS text, as the contents of the file are, it would
  // come out as two other characters.
  write_file(dir.file("\u00e9.TUB"), slip);
  r = kestrin({"--plot", "X500.TUB", "\u00e9.TUB"});
  ASSERT_EQ(r.exit_status, 0) << r.err;
  EXPECT_NE(r.err.find("\u00e9.TUB: line 9, field 3: warning:"), std::string::npos) << r.err;
  EXPECT_NE(r.out.find(">\u00e9.TUB: line 9, field 3: the grid-voltage slope"), std::string::npos);
}

// The plate characteristics from the model --check shows; a file whose
// points give no model is refused and nothing is written.
TEST_F(CheckPlot, PlateCharacteristicsFromTheModel) {
  write_file(dir.file("TRIODE1.TUB"), read_file(std::string(KESTRIN_FIXTURES) + "/TRIODE1.TUB"));
  ProcessResult r = kestrin({"--plot", "--plate", "TRIODE1.TUB", "-o", "plate.svg"});
  ASSERT_EQ(r.exit_status, 0) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_TRUE(well_formed_xml(dir.file("plate.svg")));
  std::string svg = read_file(dir.file("plate.svg"));
  const std::string title =
      svg.substr(svg.find("<title>"), svg.find("</title>") - svg.find("<title>"));
  EXPECT_NE(title.find("): plate characteristics at "), std::string::npos) << title;
  // Counts plain occurrences of a piece of SVG text, so the searched text must be specific enough
  // not to match another element.
  auto count = [&](const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = svg.find(what); at != std::string::npos; at = svg.find(what, at + 1)) ++n;
    return n;
  };
  // Eight typed points at each of two plate voltages. The number of model curves depends on the
  // grid voltages chosen, so only a lower bound is asked of it.
  EXPECT_EQ(count("class=\"typed-point\""), 16u);
  EXPECT_GE(count("<path class=\"model\""), 5u);
  EXPECT_EQ(count("<path class=\"dissipation\""), 1u);
  EXPECT_NE(svg.find("model by Koren"), std::string::npos);
  // Standard output as well; two files side by side.
  ProcessResult two = kestrin({"--plot", "--plate", "TRIODE1.TUB", "TRIODE1.TUB"});
  ASSERT_EQ(two.exit_status, 0) << two.err;
  EXPECT_EQ(two.out.rfind("<?xml", 0), 0u);

  // The worked example's points are no triode's: no model, no picture.
  example_path();
  write_file(dir.file("old.svg"), "old");
  // TRIODE1 has a model and could be drawn, but the second file has none, so old.svg must stay as
  // it was.
  r = kestrin({"--plot", "--plate", "TRIODE1.TUB", "X500.TUB", "-o", "old.svg"});
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_NE(r.err.find("X500.TUB: no model: "), std::string::npos) << r.err;
  EXPECT_EQ(read_file(dir.file("old.svg")), "old");
  r = kestrin({"--plot", "--plate", "X500.TUB"});
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_EQ(r.out, "");
}

// Every kind of picture is drawn by librsvg, at the size the SVG gives.
TEST_F(CheckPlot, PicturesRenderInLibrsvg) {
  // Unlike xmllint, this converter is optional: without it the test is skipped.
  if (std::system("command -v rsvg-convert >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "rsvg-convert (librsvg2-bin) is not installed";
  example_path();
  for (const char* name : {"TRIODE1.TUB", "TRIODE2.TUB"})
    write_file(dir.file(name), read_file(std::string(KESTRIN_FIXTURES) + "/" + name));
  struct Picture {
    std::vector<std::string> arguments;
    // The expected width in pixels: 900 for one tube and 1040 for two.
    unsigned width;
  };
  for (const Picture& p :
       {Picture{{"--plot", "X500.TUB"}, 900}, Picture{{"--plot", "X500.TUB", "TRIODE2.TUB"}, 1040},
        Picture{{"--plot", "--plate", "TRIODE1.TUB"}, 900},
        Picture{{"--plot", "--plate", "TRIODE1.TUB", "TRIODE2.TUB"}, 1040}}) {
    SCOPED_TRACE(p.arguments.back());
    std::vector<std::string> arguments = p.arguments;
    arguments.insert(arguments.end(), {"-o", "p.svg"});
    ASSERT_EQ(kestrin(arguments).exit_status, 0);
    // Without this, a picture left from the round before could stand in for one that was not
    // written.
    std::filesystem::remove(dir.file("p.png"));
    std::string command = "rsvg-convert -o '" + dir.file("p.png") + "' '" + dir.file("p.svg") + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::string png = read_file(dir.file("p.png"));
    ASSERT_GT(png.size(), 24u);
    EXPECT_EQ(png.substr(1, 3), "PNG");
    // The inner cast keeps bytes from 80 up from turning negative and filling the upper bits with
    // ones.
    auto byte = [&](std::size_t k) {
      return static_cast<unsigned>(static_cast<unsigned char>(png[k]));
    };
    // A PNG starts with 8 bytes of signature, then the length and name of the first chunk, 4 bytes
    // each, so the width stands at 16 to 19, highest byte first. For 900 the bytes are 0, 0, 3 and
    // 132: 3 * 256 + 132 = 900.
    EXPECT_EQ(byte(16) << 24 | byte(17) << 16 | byte(18) << 8 | byte(19), p.width);
  }
}

// The list of warnings stays inside the picture: long ones are wrapped.
TEST_F(CheckPlot, WarningsAreWrappedInsideThePicture) {
  std::string file = example_file();
  // Thirty quotes make the warning that repeats this text long, and each becomes a six-character
  // entity in the SVG.
  file.replace(file.find("\"AIR\""), 5, "\"" + std::string(30, '"') + "\"");
  file.replace(file.find(".5,.625,48,"), 11, ".5,.625,480,");
  write_file(dir.file("W.TUB"), file);
  ProcessResult r = kestrin({"--plot", "W.TUB"});
  ASSERT_EQ(r.exit_status, 0);
  // Cutting at the heading keeps texts elsewhere in the picture from being counted as rows. If the
  // heading is absent, substr throws and the test fails.
  std::string list = r.out.substr(r.out.find(">warnings</text>"));
  std::regex row("<text x=\"122\" y=\"[0-9.]+\" font-size=\"12\">([^<]*)</text>");
  int rows = 0;
  for (auto it = std::sregex_iterator(list.begin(), list.end(), row); it != std::sregex_iterator();
       ++it, ++rows) {
    // An entity is several characters in the file but one on the picture, so each is counted as
    // one before the length is compared.
    std::string text = std::regex_replace((*it)[1].str(), std::regex("&[a-z]+;"), "x");
    EXPECT_LE(text.size(), 118u) << text;
  }
  // Unwrapped, three warnings would give exactly three rows, so a fourth proves that one was
  // broken.
  EXPECT_GT(rows, 3);  // three warnings, one of them on two rows
}

}  // namespace
}  // namespace kestrin::testing
