// SPDX-License-Identifier: MIT
// The renderer on any grids: no grid byte reaches the terminal as a control
// code (CR, line feed and backspace come only as moves), and a second present
// of the same grid sends nothing; in the UTF-8 and the 7-bit forms, on
// terminals smaller and larger than the grid, with and without erasing.
#include <clocale>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/terminal/terminal_render.h"

using namespace kestrin::platform;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  // The 7-bit form of a C locale: line drawing through xterm's set.
  static const LocaleCharset seven_bit = [] {
    std::setlocale(LC_CTYPE, "C");
    return locale_charset(read_terminal_capabilities("xterm-256color", false));
  }();
  RenderTarget target{data[0] % 130 + 1, data[1] % 130 + 1,
                      data[2] & 1 ? ColourMode::truecolor : ColourMode::ansi16};
  if (data[2] & 4) target.glyphs = &seven_bit.glyphs;
  static const TerminalCapabilities xterm = read_terminal_capabilities("xterm-256color", false);
  if (data[2] & 16) target.terminal = &xterm;
  CursorStyle style = static_cast<CursorStyle>(data[3] % 3);
  bool cleared = (data[2] & 8) != 0;
  data += 4;
  size -= 4;
  static DisplayGrid first, second;
  std::memset(first, 0, sizeof first);
  std::memcpy(first, data, size < sizeof first ? size : sizeof first);
  std::memcpy(second, first, sizeof first);
  if (size > sizeof first)
    std::memcpy(second, data + sizeof first,
                size - sizeof first < sizeof second ? size - sizeof first : sizeof second);

  TerminalView view;
  view.clear_outside = cleared;
  for (const DisplayGrid* grid : {&first, &second}) {
    std::string out;
    render(view, *grid, 3, 81, style, false, target, out);
    for (char c : out)
      if (static_cast<unsigned char>(c) < 32 && c != 0x1b && c != '\r' && c != '\n' && c != '\b')
        std::abort();
    out.clear();
    render(view, *grid, 3, 81, style, false, target, out);
    if (!out.empty()) std::abort();
  }
  return 0;
}
