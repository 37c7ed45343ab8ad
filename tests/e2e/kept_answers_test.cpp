// SPDX-License-Identifier: MIT
// The answers typed on a terminal, kept in the state directory: through the
// stop at S and taken up again with --edit, gone after a save, named safely
// whatever the tube name holds, and never kept for a script.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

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
    const std::string old = kept_dir() + "/old" + std::to_string(n) + ".txt";
    write_file(old, "X\n");
    fs::last_write_time(old, fs::file_time_type::clock::now() - std::chrono::hours(100 - n));
  }
  write_file(kept_dir() + "/notes", "not an answers file\n");
  start();
  t->write("../QB3.5/../750\r");
  ASSERT_TRUE(t->wait_for_text("Enter Type of Cooling"));
  std::vector<std::string> names = files_in(kept_dir());
  std::vector<std::string> fresh;
  for (const std::string& name : names)
    if (name.starts_with("QB35750-")) fresh.push_back(name);
  ASSERT_EQ(fresh.size(), 1u);
  EXPECT_EQ(read_file(kept_dir() + "/" + fresh[0]), "../QB3.5/../750\n");
  EXPECT_EQ(names.size(), 21u);  // twenty answers files and the other file
  EXPECT_TRUE(fs::exists(kept_dir() + "/old24.txt"));
  EXPECT_FALSE(fs::exists(kept_dir() + "/old5.txt"));
  EXPECT_TRUE(fs::exists(kept_dir() + "/notes"));
  EXPECT_EQ(files_in(dir.path()), std::vector<std::string>{});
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
