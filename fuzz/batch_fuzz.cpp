// SPDX-License-Identifier: MIT
// --batch's entry of one answers file, on arbitrary bytes, saved into a
// scratch directory: it ends without a fault; a file it refuses leaves
// nothing behind and is named in one line on standard error; a file it
// saves leaves that one NAME.TUB, which the tube file reader takes, and no
// temporary.
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "app/answers/batch_entry.h"
#include "app/tube/tube_file_reader.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#include <sanitizer/common_interface_defs.h>
#define KESTRIN_FUZZ_REPORT_FD 1
#endif
#endif

namespace {

namespace fs = std::filesystem;

constexpr const char* kAnswers = "answers.txt";

std::string scratch;
int messages = -1;  // where standard error goes during the entry

[[noreturn]] void fail(const char* what, const std::string& detail) {
  std::fprintf(stderr, "batch_fuzz: %s: %s\n", what, detail.c_str());
  std::abort();
}

std::string read_all(const fs::path& path) {
  std::string bytes;
  if (FILE* file = std::fopen(path.c_str(), "rb")) {
    char block[4096];
    for (std::size_t n; (n = std::fread(block, 1, sizeof block, file)) > 0;) bytes.append(block, n);
    std::fclose(file);
  }
  return bytes;
}

// The first line as the file gives it (a byte order mark and all).
std::string_view first_line(std::string_view bytes) {
  return bytes.substr(0, bytes.find('\n'));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char name[] = "/tmp/kestrin-batch-fuzz-XXXXXX";
  if (mkdtemp(name) == nullptr || chdir(name) != 0) std::abort();
  scratch = name;
  std::atexit([] { fs::remove_all(scratch); });
  messages = memfd_create("batch-fuzz-messages", 0);
  if (messages < 0) std::abort();
#ifdef KESTRIN_FUZZ_REPORT_FD
  // A sanitizer's report must not land among the messages caught.
  static int report = dup(STDERR_FILENO);
  __sanitizer_set_report_fd(reinterpret_cast<void*>(static_cast<std::intptr_t>(report)));
#endif
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  // A tube name with a drive, a directory or a device word would save
  // outside the scratch directory: such files are not entered.
  const std::string_view name = first_line(bytes);
  if (name.find_first_of("\\/:") != std::string_view::npos) return 0;
  {
    FILE* file = std::fopen(kAnswers, "wb");
    if (file == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size())
      std::abort();
    std::fclose(file);
  }

  ftruncate(messages, 0);
  lseek(messages, 0, SEEK_SET);
  std::fflush(stderr);
  const int saved_stderr = dup(STDERR_FILENO);
  dup2(messages, STDERR_FILENO);
  const bool saved = kestrin::enter_batch_file(kAnswers);
  dup2(saved_stderr, STDERR_FILENO);
  close(saved_stderr);
  const std::string said = read_all("/proc/self/fd/" + std::to_string(messages));

  std::vector<fs::path> made;
  for (const fs::directory_entry& entry : fs::directory_iterator(scratch))
    if (entry.path().filename() != kAnswers) made.push_back(entry.path());
  if (saved) {
    if (!said.empty()) fail("saved, yet a message", said);
    // NUL and CON are devices and leave no file.
    if (made.size() > 1) fail("saved, and more than one file made", made[1]);
    if (made.size() == 1) {
      const fs::path file = made[0];
      if (file.extension() != ".TUB") fail("saved under another name", file);
      const std::string tube = read_all(file);
      fs::remove(file);
      try {
        kestrin::read_tube_file(tube);
      } catch (const kestrin::MalformedTubeFile& m) {
        fail("the reader refuses the file saved", m.expected);
      }
    }
  } else {
    if (!made.empty()) fail("refused, yet a file left", made[0]);
    if (said.empty() || said.back() != '\n' || said.find('\n') != said.size() - 1 ||
        !said.starts_with(std::string(kAnswers) + ":"))
      fail("refused, not named in one line", said);
  }
  return 0;
}
