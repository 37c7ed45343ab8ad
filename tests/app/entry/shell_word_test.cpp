// SPDX-License-Identifier: MIT
// A path in the note's command is one word to the shell, whatever it holds:
// the shell itself gives each one back.
#include "app/entry/shell_word.h"

#include <gtest/gtest.h>

#include "support/process.h"

namespace kestrin {
namespace {

TEST(ShellWord, TheShellGivesBackTheText) {
  struct Case {
    const char* text;
    const char* word;
  } cases[] = {
      {"/home/me/.local/state/kestrin/X500-20270102-063829.txt",
       "/home/me/.local/state/kestrin/X500-20270102-063829.txt"},
      {"/tmp/a b/X.txt", "'/tmp/a b/X.txt'"},
      {"/tmp/it's", "'/tmp/it'\\''s'"},
      {"", "''"},
      {"$HOME`x`\\*?~!;&|<>(){}#\t\n", "'$HOME`x`\\*?~!;&|<>(){}#\t\n'"},
      {"/tmp/\xC3\xA9t\xC3\xA9", "'/tmp/\xC3\xA9t\xC3\xA9'"},
      {"-x", "-x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::string word = shell_word(c.text);
    EXPECT_EQ(word, c.word);
    testing::ProcessResult echoed =
        testing::run_process({"/bin/sh", "-c", "printf %s " + word}, "");
    EXPECT_EQ(echoed.out, c.text);
  }
}

}  // namespace
}  // namespace kestrin
