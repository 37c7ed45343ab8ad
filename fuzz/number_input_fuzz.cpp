// SPDX-License-Identifier: MIT
// take_number_item on arbitrary bytes: it must stay inside the line, survive
// the sanitizers, and agree with the exact model. The first byte, when there
// are at least two, chooses the starting position within the rest.
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "console/numbers/number_input.h"
#include "differential/number_input_reference.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::size_t position = 0;
  if (size >= 2 && data[0] < 8) {
    position = data[0];
    ++data;
    --size;
  }
  // Exactly the fuzz bytes, so that any read past the line is an overread.
  std::string_view line(reinterpret_cast<const char*>(data), size);
  kestrin::reference::Result got;
  try {
    kestrin::NumberItem item =
        kestrin::take_number_item(line, position, kestrin::FieldType::single);
    got = {0, std::bit_cast<std::uint32_t>(item.value), item.next, item.separator};
  } catch (const kestrin::RunError& e) {
    got = {static_cast<int>(e.code), 0, 0, 0};
  }
  kestrin::reference::Result want = kestrin::reference::take(line, position);
  if (!(got == want)) {
    std::fprintf(stderr,
                 "mismatch: got error %d bits %08X next %zu separator %d, want error %d "
                 "bits %08X next %zu separator %d\n",
                 got.error, got.bits, got.next, got.separator, want.error, want.bits, want.next,
                 want.separator);
    std::abort();
  }
  if (got.error == 0 && got.next > size) std::abort();
  return 0;
}
