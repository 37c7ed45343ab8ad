// SPDX-License-Identifier: MIT
// Locales whose charset is not UTF-8: the screens in the 7-bit form (the
// frame through the terminal's line-drawing set), typed characters read in
// the locale's charset, and the worked example saved as everywhere else.
#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

#include "support/process.h"
#include "support/pty_terminal.h"
#include "support/temp_dir.h"
#include "support/tube_example.h"

namespace kestrin::testing {
namespace {

struct Charset {
  const char* locale;
  bool utf8_terminal;   // the terminal's own charset
  std::string cooling;  // typed as the terminal sends "éAU"
};

const Charset kCharsets[] = {
    // A UTF-8 terminal without a locale: its UTF-8 bytes are still read.
    {"C", true,
     "\xc3\xa9"
     "AU"},
    {"en_US.ISO-8859-1", false,
     "\xe9"
     "AU"},
};

bool locale_exists(const char* name) {
  locale_t locale = newlocale(LC_CTYPE_MASK, name, nullptr);
  if (locale == nullptr) return false;
  freelocale(locale);
  return true;
}

TEST(Charsets, FrameThroughLineDrawingTypedCharactersInTheLocalesCharset) {
  for (const Charset& c : kCharsets) {
    SCOPED_TRACE(c.locale);
    ASSERT_TRUE(locale_exists(c.locale)) << "scripts/install-deps.sh generates it";
    TempDir dir;
    PtyOptions options;
    options.argv = {kestrin_binary()};
    options.env = {"TERM=xterm-256color", "COLORTERM=truecolor", std::string("LC_ALL=") + c.locale};
    options.directory = dir.path();
    options.utf8 = c.utf8_terminal;
    PtyTerminal t(options);
    ASSERT_TRUE(t.wait_for_text("Enter Abbreviated Tube Name"));
    std::vector<std::string> answers = example_answers();
    answers[1] = c.cooling;
    for (const std::string& answer : answers) t.write(answer + "\r");
    ASSERT_TRUE(t.wait_for_text("Select Entry"));
    // The frame's last corner is among the last cells drawn.
    EXPECT_TRUE(t.wait_until([&] { return t.screen().cell(16, 62).text == "\u2518"; }));
    const VirtualTerminal& s = t.screen();
    // Double lines become the single lines of the set; the title stands whole.
    EXPECT_EQ(s.cell(8, 18).text, "\u250c");
    EXPECT_EQ(s.cell(8, 19).text, "\u2500");
    EXPECT_EQ(s.cell(8, 62).text, "\u2510");
    EXPECT_EQ(s.cell(12, 18).text, "\u2502");
    EXPECT_EQ(s.cell(16, 18).text, "\u2514");
    EXPECT_EQ(s.cell(16, 62).text, "\u2518");
    EXPECT_NE(s.row_text(8).find(" Select Entry "), std::string::npos) << s.row_text(8);
    // Nothing sent is read as a C1 control by an 8-bit terminal.
    for (char sent : t.output()) {
      const auto byte = static_cast<unsigned char>(sent);
      EXPECT_FALSE(byte >= 0x80 && byte < 0xA0) << static_cast<int>(byte);
      if (byte >= 0x80 && byte < 0xA0) break;
    }
    t.write("s");
    std::string expected = example_file();
    expected.replace(expected.find("\"AIR\""), 5,
                     "\"\x82"
                     "AU\"");
    EXPECT_TRUE(t.wait_until([&] { return read_file(dir.file("X500.TUB")) == expected; }));
    t.write("e");
    ASSERT_TRUE(t.wait_for_exit());
    EXPECT_EQ(t.exit_code(), 0);
    // The set is switched off again: the shell's text after the end is text.
    std::size_t on = t.output().rfind("\x1b(0");
    ASSERT_NE(on, std::string_view::npos);
    EXPECT_NE(t.output().find("\x1b(B", on), std::string_view::npos);
  }
}

}  // namespace
}  // namespace kestrin::testing
