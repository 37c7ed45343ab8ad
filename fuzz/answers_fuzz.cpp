// SPDX-License-Identifier: MIT
// recover_answers on arbitrary bytes: it refuses a malformed file, names the
// lines of a file it cannot give back, or gives answers that type back to
// the same bytes, and it ends (its searches are bounded) without a fault.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "app/answer_search/answer_search.h"
#include "app/tube/curve.h"
#include "app/tube/tube_file_reader.h"
#include "app/tube/tube_file_text.h"
#include "console/numbers/extended.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  kestrin::Recovery recovery;
  try {
    recovery = kestrin::recover_answers<kestrin::Extended>(bytes);
  } catch (const kestrin::MalformedTubeFile&) {
    return 0;
  }
  if (!recovery.lost_lines.empty()) {
    for (int line : recovery.lost_lines)
      if (line < 1 || line > kestrin::kTubeFileLines) std::abort();
    return 0;
  }
  kestrin::TypedTube typed = kestrin::type_answer_lines<kestrin::Extended>(recovery.answers);
  if (typed.refused_line != 0) {
    std::fprintf(stderr, "answer line %d is refused\n", typed.refused_line);
    std::abort();
  }
  kestrin::compute_curve_in<kestrin::Extended>(typed.record);
  if (kestrin::tube_file_text<kestrin::Extended>(typed.record) != bytes) {
    std::fprintf(stderr, "the answers give another file\n");
    std::abort();
  }
  return 0;
}
