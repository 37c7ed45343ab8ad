// SPDX-License-Identifier: MIT
#include "support/process.h"

#include "support/temp_dir.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <sstream>
#include <stdexcept>
#include <string_view>

namespace kestrin::testing {

#ifndef KESTRIN_EMULATOR
// Runs a program in a forked child, feeds it input through a pipe and collects both output streams
// and the exit status. launch_command first puts the emulator's words, if the macro has some,
// before the program. The child then sets up streams, group, user, directory and environment in
// that order before execv, while the parent polls the pipes and finally reaps it.
#define KESTRIN_EMULATOR ""
#endif

std::vector<std::string> launch_command(const std::vector<std::string>& argv,
                                        bool copy_of_program) {
  std::vector<std::string> command;
  // Other programs, such as ngspice, start without the emulator.
  if (!argv.empty() && (copy_of_program || argv[0] == kestrin_binary())) {
    std::istringstream words(KESTRIN_EMULATOR);
    for (std::string word; words >> word;) command.push_back(word);
  }
  command.insert(command.end(), argv.begin(), argv.end());
  return command;
}

std::string emulator_prefix() {
  const std::string words = KESTRIN_EMULATOR;
  return words.empty() ? words : words + " ";
}

int emulation_slowdown() {
  return std::string_view(KESTRIN_EMULATOR).empty() ? 1 : 10;
}

ProcessResult run_process(const std::vector<std::string>& program, const std::string& input,
                          const ProcessOptions& options) {
  const std::vector<std::string> argv = launch_command(program, options.copy_of_program);
  const std::string state_home = "XDG_STATE_HOME=" + test_state_home();
  int in[2], out[2], err[2];
  if (pipe(in) || pipe(out) || pipe(err)) throw std::runtime_error("pipe");
  pid_t pid = fork();
  if (pid == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    dup2(err[1], 2);
    // A child still holding the write end of its own input would never see that input end.
    for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) close(fd);
    // Opened before the change of user and directory, so with the parent's rights and relative to
    // its directory. The pipe then carries no output and result.out stays empty.
    if (!options.output_file.empty()) {
      int file = open(options.output_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      if (file < 0 || dup2(file, 1) < 0) _exit(126);
      close(file);
    }
    if (options.closed_stream >= 0) close(options.closed_stream);
    if (options.output_to_closed_pipe) {
      int gone[2];
      if (pipe(gone) != 0 || dup2(gone[1], 1) < 0) _exit(126);
      close(gone[0]);
      close(gone[1]);
    }
    // The user first, so that the working directory is reached with its rights.
    if (options.group && (setgroups(0, nullptr) != 0 || setgid(*options.group) != 0)) _exit(125);
    // The group is changed before this, since giving up root also gives up the right to change it.
    if (options.user && setuid(*options.user) != 0) _exit(125);
    if (!options.working_directory.empty() && chdir(options.working_directory.c_str()) != 0)
      _exit(126);
    // putenv keeps the pointer, so these strings must live until execv. The caller's settings
    // follow and can replace this one.
    putenv(const_cast<char*>(state_home.c_str()));
    for (const std::string& setting : options.environment)
      putenv(const_cast<char*>(setting.c_str()));
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    // Reached only when execv fails; _exit skips the exit handlers and stream flushing inherited
    // from the parent.
    _exit(127);
  }
  // With a write end left open here, the reads below would never reach end of file.
  close(in[0]);
  close(out[1]);
  close(err[1]);
  // A child that exits without reading its input then makes write fail instead of killing the
  // tests.
  signal(SIGPIPE, SIG_IGN);
  ProcessResult result{};
  std::size_t written = 0;
  if (input.empty()) close(in[1]);
  bool in_open = !input.empty(), out_open = true, err_open = true;
  while (out_open || err_open) {
    // poll skips a negative descriptor and reports no events for it.
    pollfd fds[3] = {{out_open ? out[0] : -1, POLLIN, 0},
                     {err_open ? err[0] : -1, POLLIN, 0},
                     {in_open ? in[1] : -1, POLLOUT, 0}};
    // The limit is on silence, not on total time: 30 s, or 300 s under an emulator.
    if (poll(fds, 3, 30000 * emulation_slowdown()) <= 0) break;
    char buffer[4096];
    for (int i = 0; i < 2; ++i) {
      if (!fds[i].revents) continue;
      ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n <= 0) {
        (i == 0 ? out_open : err_open) = false;
      } else {
        (i == 0 ? result.out : result.err).append(buffer, static_cast<std::size_t>(n));
      }
    }
    if (in_open && fds[2].revents) {
      ssize_t n = write(in[1], input.data() + written, input.size() - written);
      if (n > 0) written += static_cast<std::size_t>(n);
      if (n <= 0 || written == input.size()) {
        close(in[1]);
        in_open = false;
      }
    }
  }
  if (in_open) close(in[1]);
  close(out[0]);
  close(err[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  // A child killed by signal 9 gives 137, as in a shell.
  result.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

}  // namespace kestrin::testing
