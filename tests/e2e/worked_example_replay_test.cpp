// SPDX-License-Identifier: MIT
// The worked example typed key by key into the real program in an 80x25
// pseudo-terminal, in 16 colours and in 24-bit colour: after every key the
// screen (every cell and the cursor) must be the one recorded in
// tests/fixtures/worked_example_screens.txt, blank cells compared by glyph
// and background, every other cell by glyph, foreground, background and blink
// (see same_shown). How the bytes between the glyphs are chosen may change;
// what the terminal shows may not.
//
// KESTRIN_RECORD_SCREENS=FILE makes the series again instead, from the
// program KESTRIN_RECORD_BINARY (default: this build's); scripts/
// record-screens.sh records it from the program of a given commit.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "support/process.h"
#include "support/pty_terminal.h"
#include "support/screen_snapshot.h"
#include "support/temp_dir.h"
#include "support/tube_example.h"

namespace kestrin::testing {
namespace {

using namespace std::chrono_literals;

const std::string kFixture = std::string(KESTRIN_FIXTURES) + "/worked_example_screens.txt";

struct ColourForm {
  const char* name;
  std::vector<std::string> env;
};
const ColourForm kForms[] = {
    {"ansi16", {"TERM=xterm-256color", "LC_ALL=C.UTF-8"}},
    {"truecolor", {"TERM=xterm-256color", "LC_ALL=C.UTF-8", "COLORTERM=truecolor"}},
};

// Every key of the pass through screens 1-4, then S (save) and E (end).
std::string keys() {
  std::string all = example_script("\r");
  return all + "SE";
}

std::string label(std::size_t index, char key) {
  static const char kHex[] = "0123456789abcdef";
  auto byte = static_cast<unsigned char>(key);
  return std::to_string(index) + ":" + kHex[byte >> 4] + kHex[byte & 15];
}

PtyOptions options(const ColourForm& form, const TempDir& dir, const std::string& binary) {
  PtyOptions o;
  o.argv = {binary};
  o.env = form.env;
  o.directory = dir.path();
  return o;
}

// Recording: after each key the program is taken to be done once it has been
// quiet for a while. Only the recorder waits like this; the test waits for
// the recorded screen itself.
void settle(PtyTerminal& t) {
  while (t.pump(300ms)) {
  }
}

void record(const std::string& path) {
  const char* binary = std::getenv("KESTRIN_RECORD_BINARY");
  std::ofstream out(path, std::ios::binary);
  out << "# The worked example typed key by key into an 80x25 pseudo-terminal: every cell\n"
         "# and the cursor after every key. Made by scripts/record-screens.sh.\n";
  for (const ColourForm& form : kForms) {
    TempDir dir;
    PtyTerminal t(options(form, dir, binary != nullptr ? binary : kestrin_binary()));
    ASSERT_TRUE(t.wait_for_text("Enter Abbreviated Tube Name"));
    settle(t);
    std::vector<std::string> labels = {"start"};
    std::vector<ScreenSnapshot> screens = {snapshot(t.screen())};
    std::string all = keys();
    for (std::size_t i = 0; i < all.size(); ++i) {
      t.write(std::string(1, all[i]));
      if (i + 1 == all.size())
        ASSERT_TRUE(t.wait_for_exit());
      else
        settle(t);
      labels.push_back(label(i + 1, all[i]));
      screens.push_back(snapshot(t.screen()));
    }
    ASSERT_EQ(read_file(dir.file("X500.TUB")), example_file());
    out << "form " << form.name << '\n';
    write_screens(out, labels, screens);
  }
}

struct Recorded {
  std::vector<std::string> labels;
  std::vector<ScreenSnapshot> screens;
};

bool load(const std::string& form, Recorded& recorded) {
  std::ifstream in(kFixture, std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  for (std::size_t at = 0; at < lines.size(); ++at) {
    if (lines[at] != "form " + form) continue;
    ++at;
    return read_screens(lines, at, 25, 80, recorded.labels, recorded.screens);
  }
  return false;
}

TEST(WorkedExampleReplay, EveryKeyShowsTheRecordedScreen) {
  if (const char* path = std::getenv("KESTRIN_RECORD_SCREENS")) {
    record(path);
    GTEST_SKIP() << "recorded " << path;
  }
  const std::string all = keys();
  for (const ColourForm& form : kForms) {
    SCOPED_TRACE(form.name);
    Recorded recorded;
    ASSERT_TRUE(load(form.name, recorded)) << kFixture;
    ASSERT_EQ(recorded.screens.size(), all.size() + 1);
    TempDir dir;
    PtyTerminal t(options(form, dir, kestrin_binary()));
    for (std::size_t i = 0; i < recorded.screens.size(); ++i) {
      if (i > 0) t.write(std::string(1, all[i - 1]));
      const ScreenSnapshot& expected = recorded.screens[i];
      bool same = t.wait_until(
          [&] { return screen_difference(expected, snapshot(t.screen())).empty(); }, 5000ms);
      ASSERT_TRUE(same) << "after key " << recorded.labels[i] << ": "
                        << screen_difference(expected, snapshot(t.screen()));
    }
    ASSERT_TRUE(t.wait_for_exit());
    EXPECT_EQ(t.exit_code(), 0);
    EXPECT_EQ(screen_difference(recorded.screens.back(), snapshot(t.screen())), "");
    EXPECT_EQ(read_file(dir.file("X500.TUB")), example_file());
  }
}

}  // namespace
}  // namespace kestrin::testing
