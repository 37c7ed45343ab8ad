// SPDX-License-Identifier: MIT
// Signals that end the process: a save interrupted by any of them leaves the
// old file and nothing beside it, in a run with neither standard stream a
// terminal.
#include "platform/process/signals.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "console/channel/channel.h"
#include "console/channel/record_form.h"
#include "console/screen/start_up.h"
#include "support/temp_dir.h"

namespace kestrin {
namespace {

// Every signal of 1-31 whose default action ends the process, but SIGPIPE and
// SIGXFSZ (ignored: a failed write is an error of the write), and the
// realtime signals.
std::vector<int> expected_terminating() {
  std::vector<int> numbers = {SIGHUP,  SIGINT,    SIGQUIT, SIGILL,  SIGTRAP, SIGABRT, SIGBUS,
                              SIGFPE,  SIGUSR1,   SIGSEGV, SIGUSR2, SIGALRM, SIGTERM, SIGSTKFLT,
                              SIGXCPU, SIGVTALRM, SIGPROF, SIGIO,   SIGPWR,  SIGSYS};
  for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) numbers.push_back(s);
  return numbers;
}

TEST(Signals, TheTerminatingSetIsEverySignalThatEndsTheProcess) {
  std::vector<int> expected = expected_terminating();
  sigset_t set = platform::terminating_signals();
  for (int s = 1; s < NSIG; ++s) {
    bool listed = std::find(expected.begin(), expected.end(), s) != expected.end();
    EXPECT_EQ(sigismember(&set, s) == 1, listed) << s;
  }
}

// The child runs a save as the program does, with standard input and output
// on /dev/null; once the temporary holds data it tells the parent, which
// sends the signal while the channel is still open.
pid_t start_save_in_child(const std::string& directory, int ready_pipe[2]) {
  pid_t pid = fork();
  if (pid != 0) return pid;
  close(ready_pipe[0]);
  rlimit no_core{0, 0};
  setrlimit(RLIMIT_CORE, &no_core);
  int null = open("/dev/null", O_RDWR);
  dup2(null, STDIN_FILENO);
  dup2(null, STDOUT_FILENO);
  if (chdir(directory.c_str()) != 0) _exit(120);
  alarm(30);  // a parent that never signals: the child dies by the wrong signal
  try {
    init_console();
    open_output("X500.TUB", 1);
    for (int i = 0; i < 40; ++i) {
      select_channel(1);
      begin_record();
      write_text_item(std::string(96, 'n'), ItemEnd::last);
    }
  } catch (...) {
    _exit(121);
  }
  if (write(ready_pipe[1], "r", 1) != 1) _exit(122);
  for (;;) pause();
}

TEST(Signals, EveryTerminatingSignalDuringASaveLeavesOnlyTheOldFile) {
  testing::TempDir dir;
  testing::write_file(dir.file("X500.TUB"), "old\r\n");
  for (int signal_number : expected_terminating()) {
    SCOPED_TRACE(signal_number);
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t child = start_save_in_child(dir.path(), ready);
    close(ready[1]);
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1) << "the child could not start its save";
    close(ready[0]);
    std::vector<std::string> during;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
      during.push_back(entry.path().filename().string());
    EXPECT_EQ(during.size(), 2u) << "the temporary exists while the channel is open";

    kill(child, signal_number);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), signal_number);

    std::vector<std::string> after;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
      after.push_back(entry.path().filename().string());
    std::sort(after.begin(), after.end());
    EXPECT_EQ(after, std::vector<std::string>{"X500.TUB"});
    EXPECT_EQ(testing::read_file(dir.file("X500.TUB")), "old\r\n");
    for (const std::string& name : after)
      if (name != "X500.TUB") std::filesystem::remove(dir.file(name));
  }
}

}  // namespace
}  // namespace kestrin
