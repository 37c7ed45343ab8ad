// SPDX-License-Identifier: MIT
// The answers typed on a terminal, kept in the state directory: through the
// stop at S and taken up again with --edit, gone after a save, named safely
// whatever the tube name holds, and never kept for a script.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <memory>

#include "support/process.h"
#include "support/pty_terminal.h"
#include "support/temp_dir.h"
#include "support/tube_example.h"

namespace kestrin::testing {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> files_in(const std::string& directory) {
  std::vector<std::string> names;
  std::error_code missing;
  for (const auto& entry : fs::directory_iterator(directory, missing))
    // The saves' typed answers have a directory of their own there.
    if (!(entry.is_directory() && entry.path().filename() == "saved"))
      names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

unsigned mode_of(const std::string& path) {
  struct stat st {};
  stat(path.c_str(), &st);
  return st.st_mode & 07777;
}

std::string answers_from(std::size_t first) {
  std::string keys;
  for (std::size_t q = first; q < example_answers().size(); ++q)
    keys += example_answers()[q] + "\r";
  return keys;
}

std::string kept_line(const std::string& path) {
  return "kestrin: the answers typed are kept in " + path + "; kestrin --edit " + path +
         " takes them up again";
}

class Kept : public ::testing::Test {
 protected:
  TempDir dir;    // the current directory
  TempDir state;  // XDG_STATE_HOME
  std::unique_ptr<PtyTerminal> t;

  std::string kept_dir() const { return state.file("kestrin"); }

  void start(std::vector<std::string> arguments = {}) {
    PtyOptions options;
    options.argv = {kestrin_binary()};
    options.argv.insert(options.argv.end(), arguments.begin(), arguments.end());
    options.directory = dir.path();
    options.env = {"XDG_STATE_HOME=" + state.path()};
    t = std::make_unique<PtyTerminal>(options);
    ASSERT_TRUE(t->wait_for_text("Enter Abbreviated Tube Name"));
  }

  // The one kept file, its full path.
  std::string only_kept() const {
    std::vector<std::string> names = files_in(kept_dir());
    return names.size() == 1 ? kept_dir() + "/" + names[0] : "";
  }
};

// The nine-character name is refused at S, as always; the answers are not
// lost: taken up with --edit and saved under a good name they give the
// worked example's file.
TEST_F(Kept, ThroughTheStopAtSAndTakenUpAgain) {
  start();
  t->write("3CX1500A7\r" + answers_from(1));
  ASSERT_TRUE(t->wait_for_text("Select Entry"));
  t->write("s");
  ASSERT_TRUE(t->wait_for_text("Bad file name"));
  ASSERT_TRUE(t->type_until_exit("x"));
  EXPECT_EQ(t->exit_code(), 255);
  const std::string kept = only_kept();
  ASSERT_NE(kept, "") << "kept files: " << files_in(kept_dir()).size();
  EXPECT_TRUE(fs::path(kept).filename().string().starts_with("3CX1500A7-")) << kept;
  EXPECT_EQ(mode_of(kept_dir()), 0700u);
  EXPECT_EQ(mode_of(kept), 0600u);
  EXPECT_EQ(read_file(kept), "3CX1500A7\n" + example_script("\n").substr(5));
  // The line comes after the terminal is given back, the stop's report before it.
  const std::string output(t->output());
  const std::size_t line = output.find(kept_line(kept));
  ASSERT_NE(line, std::string::npos)
      << output.substr(output.size() > 600 ? output.size() - 600 : 0);
  EXPECT_LT(output.find("Bad file name"), line);
  EXPECT_EQ(files_in(dir.path()), std::vector<std::string>{});

  start({"--edit", kept});
  t->write("\x0b\x05X500\r" + std::string(14, '\r'));  // the name anew: to its start, erased
  ASSERT_TRUE(t->wait_for_text("Select Entry"));
  t->write("s");
  ASSERT_TRUE(t->wait_until([&] { return read_file(dir.file("X500.TUB")) == example_file(); }));
  EXPECT_TRUE(t->wait_until([&] { return files_in(kept_dir()).empty(); }))
      << "still kept: " << files_in(kept_dir()).size();
  t->write("e");
  ASSERT_TRUE(t->wait_for_exit());
  EXPECT_EQ(t->exit_code(), 0);
  EXPECT_EQ(std::string(t->output()).find("kestrin: the answers typed"), std::string::npos);
}

TEST_F(Kept, RemovedWhenTheTubeIsSaved) {
  start();
  t->write(example_script("\r"));
  ASSERT_TRUE(t->wait_for_text("Select Entry"));
  EXPECT_NE(only_kept(), "");
  t->write("s");
  ASSERT_TRUE(t->wait_until([&] { return read_file(dir.file("X500.TUB")) == example_file(); }));
  EXPECT_TRUE(t->wait_until([&] { return files_in(kept_dir()).empty(); }));
  // The next tube is kept anew.
  t->write("n");
  ASSERT_TRUE(t->wait_for_text("Enter Abbreviated Tube Name"));
  t->write("X501\r");
  ASSERT_TRUE(t->wait_until([&] { return read_file(only_kept()) == "X501\n"; }));
  t->write("\x03");  // a break
  ASSERT_TRUE(t->type_until_exit("x"));
  EXPECT_EQ(t->exit_code(), 0);
  EXPECT_NE(std::string(t->output()).find(kept_line(only_kept())), std::string::npos);
}

// A signal ends the run as ever, and names the kept answers after giving
// the terminal back; taken up again, a partial file starts the questions
// it has not reached empty, and goes on in the same file.
TEST_F(Kept, ASignalNamesThemAndEditTakesUpAPartialFile) {
  start();
  t->write("X500\rAIR\r");
  ASSERT_TRUE(t->wait_for_text("Max DC Plate Voltage"));
  ASSERT_TRUE(t->wait_until([&] { return read_file(only_kept()) == "X500\nAIR\n"; }));
  const std::string kept = only_kept();
  kill(t->pid(), SIGTERM);
  ASSERT_TRUE(t->wait_for_exit());
  EXPECT_EQ(t->exit_signal(), SIGTERM);
  EXPECT_NE(std::string(t->output()).find(kept_line(kept)), std::string::npos);

  start({"--edit", kept});
  t->write("\r\r" + answers_from(2));
  ASSERT_TRUE(t->wait_for_text("Select Entry"));
  EXPECT_EQ(files_in(kept_dir()), std::vector<std::string>{fs::path(kept).filename().string()});
  EXPECT_EQ(read_file(kept), example_script("\n"));
  t->write("s");
  ASSERT_TRUE(t->wait_until([&] { return read_file(dir.file("X500.TUB")) == example_file(); }));
  EXPECT_TRUE(t->wait_until([&] { return files_in(kept_dir()).empty(); }));
  t->write("e");
  ASSERT_TRUE(t->wait_for_exit());
}

// Whatever the name holds, the file stays in the state directory under a
// name of letters, digits, '-' and '_'; the oldest beyond twenty go.
TEST_F(Kept, SafeNameAndTheTwentyNewest) {
  fs::create_directories(kept_dir());
  for (int n = 0; n < 25; ++n) {
    const std::string old = kept_dir() + "/OLD-20270101-0000" + std::to_string(10 + n) + ".txt";
    write_file(old, "X\n");
    fs::last_write_time(old, fs::file_time_type::clock::now() - std::chrono::hours(100 - n));
  }
  write_file(kept_dir() + "/notes", "not an answers file\n");
  write_file(kept_dir() + "/notes.txt", "not the program's name\n");
  fs::last_write_time(kept_dir() + "/notes.txt",
                      fs::file_time_type::clock::now() - std::chrono::hours(200));
  start();
  t->write("../QB3.5/../750\r");
  ASSERT_TRUE(t->wait_for_text("Enter Type of Cooling"));
  std::vector<std::string> names = files_in(kept_dir());
  std::vector<std::string> fresh;
  for (const std::string& name : names)
    if (name.starts_with("QB35750-")) fresh.push_back(name);
  ASSERT_EQ(fresh.size(), 1u);
  EXPECT_EQ(read_file(kept_dir() + "/" + fresh[0]), "../QB3.5/../750\n");
  EXPECT_EQ(names.size(), 22u);  // twenty answers files and the two others
  EXPECT_TRUE(fs::exists(kept_dir() + "/OLD-20270101-000034.txt"));
  EXPECT_FALSE(fs::exists(kept_dir() + "/OLD-20270101-000015.txt"));
  EXPECT_TRUE(fs::exists(kept_dir() + "/notes"));
  EXPECT_TRUE(fs::exists(kept_dir() + "/notes.txt"));
  EXPECT_EQ(files_in(dir.path()), std::vector<std::string>{});
}

// The end of the run names every tube of it left unsaved, the one before N
// too, once the terminal is given back; a saved one is not named.
TEST_F(Kept, TheEndNamesEveryTubeNotSaved) {
  start();
  t->write(example_script("\r"));
  ASSERT_TRUE(t->wait_for_text("Select Entry"));
  const std::string first = only_kept();
  ASSERT_NE(first, "");
  t->write("n");
  ASSERT_TRUE(t->wait_for_text("Enter Abbreviated Tube Name"));
  t->write("X501\r" + answers_from(1));
  ASSERT_TRUE(t->wait_for_text("Select Entry"));
  ASSERT_EQ(files_in(kept_dir()).size(), 2u);
  std::string second;
  for (const std::string& name : files_in(kept_dir()))
    if (name.starts_with("X501-")) second = kept_dir() + "/" + name;
  t->write("e");
  ASSERT_TRUE(t->wait_for_exit());
  EXPECT_EQ(t->exit_code(), 0);
  const std::string output(t->output());
  EXPECT_NE(output.find(kept_line(first) + "\r\n" + kept_line(second)), std::string::npos)
      << output.substr(output.size() > 600 ? output.size() - 600 : 0);

  // Saved, the tube is not named; the end of input in the menu ends as E.
  PtyOptions options;
  options.argv = {kestrin_binary()};
  options.directory = dir.path();
  options.env = {"XDG_STATE_HOME=" + state.path(), "TERM=dumb"};
  t = std::make_unique<PtyTerminal>(options);
  t->write(example_script("\r") + "S\r");
  ASSERT_TRUE(t->wait_until([&] { return read_file(dir.file("X500.TUB")) == example_file(); }));
  t->write("N\rX502\r" + answers_from(1));
  ASSERT_TRUE(t->wait_until([&] { return files_in(kept_dir()).size() == 3; }));
  t->write("\x04");  // Ctrl-D: the end of input in line mode
  ASSERT_TRUE(t->wait_for_exit());
  EXPECT_EQ(t->exit_code(), 0);
  const std::string dumb(t->output());
  EXPECT_NE(dumb.find("kestrin: the answers typed are kept in " + kept_dir() + "/"),
            std::string::npos)
      << dumb.substr(dumb.size() > 600 ? dumb.size() - 600 : 0);
  EXPECT_EQ(dumb.find("/X500-"), std::string::npos);
}

// A state directory whose path holds a blank and a quote: the command the
// note gives, pasted into a shell, takes the file up.
TEST(KeptNote, TheCommandIsQuotedForTheShell) {
  TempDir dir;
  const std::string state = dir.file("it's here");
  fs::create_directory(state);
  PtyOptions options;
  options.argv = {kestrin_binary()};
  options.directory = dir.path();
  options.env = {"XDG_STATE_HOME=" + state};
  PtyTerminal t(options);
  ASSERT_TRUE(t.wait_for_text("Enter Abbreviated Tube Name"));
  t.write("X500\r\x03");
  ASSERT_TRUE(t.type_until_exit("x"));
  const std::string output(t.output());
  const std::string marker = "; kestrin --edit ";
  const std::size_t at = output.find(marker);
  ASSERT_NE(at, std::string::npos) << output.substr(output.size() > 600 ? output.size() - 600 : 0);
  const std::size_t end = output.find(" takes them up again", at);
  ASSERT_NE(end, std::string::npos);
  const std::string word = output.substr(at + marker.size(), end - at - marker.size());
  EXPECT_EQ(word.front(), '\'');
  // The shell gives back the file's path, and the program takes it up.
  ProcessResult echoed = run_process({"/bin/sh", "-c", "printf %s " + word}, "");
  ASSERT_TRUE(fs::exists(echoed.out)) << echoed.out;
  ProcessResult edit = run_process(
      {"/bin/sh", "-c", "exec " + emulator_prefix() + "\"$0\" --edit " + word, kestrin_binary()},
      "\n", ProcessOptions{});
  EXPECT_EQ(edit.exit_status, 255);  // its questions asked, then the end of input
  EXPECT_NE(edit.out.find("Input past end of file"), std::string::npos) << edit.err;
}

// On a file system with one page left, every answer typed is kept: the room
// is taken when the file is made, and the rewrites need no more.
TEST(KeptFullDisk, EveryAnswerTypedIsKept) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to mount a small file system";
  TempDir dir;
  const std::string small = dir.file("small");
  fs::create_directory(small);
  if (mount("kestrin", small.c_str(), "tmpfs", 0, "size=64k,mode=0700") != 0)
    GTEST_SKIP() << "no tmpfs can be mounted here";
  struct Unmount {
    std::string path;
    ~Unmount() { umount2(path.c_str(), MNT_DETACH); }
  } unmount{small};
  write_file(small + "/page", std::string(4096, 'p'));
  for (int n = 0; fs::space(small).available > 0 && n < 64; ++n)
    write_file(small + "/fill" + std::to_string(n), std::string(4096, 'f'));
  fs::remove(small + "/page");
  PtyOptions options;
  options.argv = {kestrin_binary()};
  options.directory = dir.path();
  options.env = {"XDG_STATE_HOME=" + small};
  PtyTerminal t(options);
  ASSERT_TRUE(t.wait_for_text("Enter Abbreviated Tube Name"));
  t.write(example_script("\r"));
  ASSERT_TRUE(t.wait_for_text("Select Entry"));
  t.write("e");
  ASSERT_TRUE(t.wait_for_exit());
  std::vector<std::string> names = files_in(small + "/kestrin");
  ASSERT_EQ(names.size(), 1u);
  const std::string kept = small + "/kestrin/" + names[0];
  EXPECT_EQ(read_file(kept), example_script("\n"));
  EXPECT_NE(std::string(t.output()).find(kept_line(kept)), std::string::npos);
}

// Where nothing can be kept, the run goes on as before and says nothing of it.
TEST_F(Kept, NoDirectoryNoFileNoError) {
  write_file(state.file("kestrin"), "a file where the directory would be\n");
  start();
  t->write("X500\r\x03");
  ASSERT_TRUE(t->type_until_exit("x"));
  EXPECT_EQ(t->exit_code(), 0);
  EXPECT_EQ(std::string(t->output()).find("kestrin: "), std::string::npos);
  EXPECT_EQ(files_in(dir.path()), std::vector<std::string>{});
}

// A script holds its answers already: nothing kept, the transcript as ever.
TEST(KeptRedirected, NothingKeptForAScript) {
  TempDir dir, state;
  ProcessOptions options;
  options.working_directory = dir.path();
  options.environment = {"XDG_STATE_HOME=" + state.path()};
  ProcessResult r = run_process({kestrin_binary()},
                                "3CX1500A7\n" + example_script("\n").substr(5) + "S\n", options);
  EXPECT_EQ(r.exit_status, 255);
  EXPECT_EQ(r.err, "");
  EXPECT_FALSE(fs::exists(state.file("kestrin")));
}

}  // namespace
}  // namespace kestrin::testing
