// SPDX-License-Identifier: MIT
// --check and --plot on files the real program wrote and on files made by
// hand, with both standard streams redirected.
#include <gtest/gtest.h>

#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <regex>
#include <set>

#include "app/tube_check/tube_file_reader.h"
#include "console/numbers/number_text.h"
#include "support/canonical_tube_file.h"
#include "support/process.h"
#include "support/temp_dir.h"
#include "support/tube_example.h"

namespace kestrin::testing {
namespace {

class CheckPlot : public ::testing::Test {
 protected:
  TempDir dir;
  // In a UTF-8 locale unless the test says otherwise: the output's form follows it.
  ProcessResult kestrin(std::vector<std::string> arguments, const std::string& input = "",
                        const std::string& locale = "C.UTF-8") {
    arguments.insert(arguments.begin(), kestrin_binary());
    ProcessOptions options;
    options.working_directory = dir.path();
    options.environment = {"LC_ALL=" + locale};
    return run_process(arguments, input, options);
  }
  std::string example_path() {
    std::string path = dir.file("X500.TUB");
    write_file(path, example_file());
    return path;
  }
};

std::string text_of(float value, int digits) {
  char text[32];
  auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::general, digits).ptr;
  return std::string(text, end);
}

// The answers of one random tube: rising plate currents, any grid figures.
std::vector<std::string> random_answers(std::mt19937& random, const std::string& name) {
  std::uniform_real_distribution<float> unit(0, 1);
  std::uniform_int_distribution<int> digits(1, 7);
  auto number = [&](float low, float high) {
    return text_of(low + (high - low) * unit(random), digits(random));
  };
  auto eight = [&](float low, float high) {
    std::string line;
    for (int i = 0; i < 8; ++i) line.append(i ? "," : "").append(number(low, high));
    return line;
  };
  std::string currents;
  for (int i = 0; i < 8; ++i)  // exact in a single, so neighbours always differ
    currents.append(i ? "," : "")
        .append(text_of(static_cast<float>(i + 1) * 0.125f + unit(random) / 16, 3));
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

TEST_F(CheckPlot, EveryFileTheProgramWritesReadsBackAndWritesTheSameBytes) {
  std::mt19937 random(20261224);
  std::string script = example_script("\r") + "S";
  std::vector<std::string> names = {"X500"};
  for (int t = 0; t < 24; ++t) {
    names.push_back(std::string("R").append(std::to_string(t)));
    script += "N";
    for (const std::string& answer : random_answers(random, names.back())) script += answer + "\r";
    script += "S";
  }
  ProcessResult entry = run_process({kestrin_binary()}, script + "E", dir.path());
  ASSERT_EQ(entry.exit_status, 0) << entry.out.substr(
      entry.out.size() > 600 ? entry.out.size() - 600 : 0);
  std::vector<std::string> files;
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    files.push_back(dir.file(name + ".TUB"));
    std::string bytes = read_file(files.back());
    ASSERT_FALSE(bytes.empty());
    TubeFileReading reading = read_tube_file(bytes);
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
  for (const std::string& file : files) EXPECT_NE(check.out.find(file + "\n"), std::string::npos);
}

TEST_F(CheckPlot, CheckShowsTheWorkedExample) {
  example_path();
  ProcessResult r = kestrin({"--check", "X500.TUB"});
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_EQ(r.err, "");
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
  EXPECT_EQ(r.err, "/dev/zero: not a tube data file: larger than 4194304 bytes\n" + dir.path() +
                       ": cannot read: Is a directory\n");

  r = kestrin({"--plot", bad});
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_EQ(r.out, "");

  for (std::vector<std::string> usage : {std::vector<std::string>{"--check"},
                                         {"--plot"},
                                         {"--plot", good, good},
                                         {"--plot", good, "-o"},
                                         {"--plot", "-o", "x.svg"},
                                         {"--plot", good, "-o", "a.svg", "-o", "b.svg"},
                                         {"--chek", good}}) {
    SCOPED_TRACE(usage.back());
    ProcessResult u = kestrin(usage);
    EXPECT_EQ(u.exit_status, 2);
    EXPECT_NE(u.err.find("usage: kestrin"), std::string::npos);
    EXPECT_EQ(u.out, "");
  }
}

// A hand-made file whose texts hold every character XML and terminals care for.
std::string nasty_file() {
  std::string file = example_file();
  file.replace(file.find("\"AIR\""), 5,
               std::string("\"A&<b>'q\x01\x1b[31m\x7f") + '\0' + "\xe6\"\"");
  file.replace(file.find("\"X500\""), 6, "\"X&5<0>\"");
  return file;
}

TEST_F(CheckPlot, TextsNeverReachTheTerminalAsControlCodes) {
  write_file(dir.file("N.TUB"), nasty_file());
  ProcessResult r = kestrin({"--check", "N.TUB"});
  EXPECT_EQ(r.exit_status, 0);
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
      EXPECT_TRUE(c == '\n' || (byte >= 0x20 && byte != 0x7F && (byte < 0x80 || byte >= 0xA0)))
          << int(byte);
    }
    if (std::string(locale) == "C") {
      EXPECT_NE(r.out.find("  cooling               A"), std::string::npos) << r.out;
    } else {
      EXPECT_NE(r.out.find("  cooling               A\xE9\xB5"), std::string::npos) << r.out;
      EXPECT_NE(r.out.find("\xC9\n"), std::string::npos) << r.out;
    }
  }
}

void svg_titles_of_segments(const std::string& svg, std::vector<std::string>& titles) {
  std::regex segment("<path class=\"segment\"[^>]*><title>([^<]*)</title></path>");
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), segment);
       it != std::sregex_iterator(); ++it)
    titles.push_back((*it)[1]);
}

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
  EXPECT_EQ(
      r.out.rfind(
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\"",
          0),
      0u);
  EXPECT_NE(r.out.find("<title>X500 (AIR): transfer characteristic at 2000 V and 3000 V</title>"),
            std::string::npos);

  // Every segment at both plate voltages in both panels, with the file's values.
  std::vector<std::string> titles;
  svg_titles_of_segments(r.out, titles);
  ASSERT_EQ(titles.size(), 28u);
  TubeFile tube = read_tube_file(example_file()).tube;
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
    EXPECT_NE(
        titles[14 + i].find("(change " +
                            text(s.row.adjusted_low_delta, NumberKind::double_precision) + " A)"),
        std::string::npos)
        << titles[14 + i];
    EXPECT_NE(titles[21 + i].find("adjusted grid current " +
                                  text(s.row.adjusted_high, NumberKind::double_precision) + " A"),
              std::string::npos)
        << titles[21 + i];
  }
  EXPECT_EQ(titles[4],
            "segment 5 at 2000 V: plate current .625 A to .75 A, grid voltage 22 V to 28.5 V "
            "(slope 52 V/A, -10.5 V at 0 A)");
  EXPECT_EQ(r.out.find("class=\"warning\""), std::string::npos);
}

TEST_F(CheckPlot, PlotEscapesTextsAndMarksWarnings) {
  std::string file = nasty_file();
  file.replace(file.find(".5,.625,48,"), 11, ".5,.625,480,");  // a slip: ten times the slope
  write_file(dir.file("N.TUB"), file);
  ProcessResult r = kestrin({"--plot", "N.TUB", "-o", "n.svg"});
  ASSERT_EQ(r.exit_status, 0) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find("N.TUB: line 9, field 3: warning: the grid-voltage slope 480 V/A"),
            std::string::npos)
      << r.err;
  std::string svg = read_file(dir.file("n.svg"));
  EXPECT_TRUE(well_formed_xml(dir.file("n.svg")));
  EXPECT_NE(svg.find("A&amp;&lt;b&gt;&apos;q\u263A\u2190[31m\u2302\u2400\u00B5&quot;"),
            std::string::npos);
  EXPECT_NE(svg.find("X&amp;5&lt;0&gt;"), std::string::npos);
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
  write_file(dir.file("BAD.TUB"), "2000\r\n");
  write_file(dir.file("old.svg"), "older");
  EXPECT_EQ(kestrin({"--plot", "BAD.TUB", "-o", "old.svg"}).exit_status, 1);
  EXPECT_EQ(read_file(dir.file("old.svg")), "older");

  // A rename that fails (a directory in the way) leaves no temporary behind.
  std::filesystem::create_directory(dir.file("in_the_way.svg"));
  ProcessResult r = kestrin({"--plot", "X500.TUB", "-o", "in_the_way.svg"});
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_EQ(r.err.rfind("in_the_way.svg: cannot write: ", 0), 0u) << r.err;
  r = kestrin({"--plot", "X500.TUB", "-o", "missing/x.svg"});
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_EQ(r.err, "missing/x.svg: cannot write: No such file or directory\n");

  std::filesystem::permissions(dir.file("old.svg"), std::filesystem::perms(0640));
  r = kestrin({"--plot", "X500.TUB", "-o", "old.svg"});
  EXPECT_EQ(r.exit_status, 0) << r.err;
  EXPECT_EQ(read_file(dir.file("old.svg")), kestrin({"--plot", "X500.TUB"}).out);
  EXPECT_EQ(std::filesystem::status(dir.file("old.svg")).permissions(),
            std::filesystem::perms(0640));
  std::set<std::string> entries;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
    entries.insert(entry.path().filename());
  EXPECT_EQ(entries, (std::set<std::string>{"X500.TUB", "BAD.TUB", "old.svg", "in_the_way.svg"}));
}

}  // namespace
}  // namespace kestrin::testing
