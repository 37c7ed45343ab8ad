// SPDX-License-Identifier: MIT
#include "platform/terminal/render_sequences.h"

namespace kestrin::platform {
namespace {

// The PC palette in 24-bit colour (the 16 default colours, brown included).
constexpr std::uint32_t kPalette[16] = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};
// PC colour order (blue first) to ANSI order (red first).
constexpr int kAnsiOrder[8] = {0, 4, 2, 6, 1, 5, 3, 7};

}  // namespace

// Sends only the parts that differ from the attribute in force. From 0x07 to 0x1F in a 16-colour
// mode that is "97;44": bright white on blue. The early return guarantees at least one parameter,
// as a bare ESC [ m would reset everything.
void set_colours(TerminalView& view, std::uint8_t attribute, ColourMode mode, std::string& out) {
  if (view.colours_sent == attribute) return;
  int foreground = attribute & 15, background = background_of(attribute);
  bool blink = (attribute & 128) != 0;
  out += "\x1b[";
  bool first = true;
  auto separate = [&] {
    if (!first) out += ';';
    first = false;
  };
  int old = view.colours_sent;
  if (old < 0) {
    out += '0';  // from a known state: no bold, underline or reverse left over
    first = false;
  }
  if (old < 0 || (old & 15) != foreground) {
    separate();
    append_colour(out, foreground, false, mode);
  }
  if (old < 0 || background_of(old) != background) {
    separate();
    append_colour(out, background, true, mode);
  }
  if (blink && (old < 0 || (old & 128) == 0)) {
    separate();
    out += '5';
  } else if (!blink && old >= 0 && (old & 128) != 0) {
    separate();
    out += "25";
  }
  out += 'm';
  view.colours_sent = attribute;
}

void set_background(TerminalView& view, std::uint8_t attribute, ColourMode mode, std::string& out) {
  int old = view.colours_sent;
  // The sign is tested first because background_of(-1) is 7, which would pass for a real
  // background.
  if (old >= 0 && background_of(old) == background_of(attribute)) return;
  // With no known attribute there is no foreground to keep, so the whole attribute is sent.
  if (old < 0) return set_colours(view, attribute, mode, out);
  out += "\x1b[";
  append_colour(out, background_of(attribute), true, mode);
  out += 'm';
  // Foreground and blink stay as they were: 0x8E with a wanted 0x17 becomes 0x9E.
  view.colours_sent = (old & 0x8F) | (attribute & 0x70);
}

// Rows and columns count from 0 here but from 1 in the sequence, so (4, 21) is sent as 5;22.
// Column 0 is left out, since the terminal takes a missing column as 1.
void jump_to(TerminalView& view, int row, int column, std::string& out) {
  if (view.at_row == row && view.at_column == column) return;
  out += "\x1b[";
  append_number(out, row + 1);
  if (column > 0) {
    out += ';';
    append_number(out, column + 1);
  }
  out += 'H';
  view.at_row = row;
  view.at_column = column;
}

void set_cursor_visible(TerminalView& view, bool visible, std::string& out) {
  if (view.cursor_visible == visible) return;
  out += visible ? "\x1b[?25h" : "\x1b[?25l";
  view.cursor_visible = visible;
}

void append_colour(std::string& out, int colour, bool background, ColourMode mode) {
  if (mode == ColourMode::truecolor) {
    std::uint32_t rgb = kPalette[colour & 15];
    out += background ? "48;2;" : "38;2;";
    append_number(out, static_cast<int>(rgb >> 16));
    out += ';';
    append_number(out, static_cast<int>((rgb >> 8) & 0xFF));
    out += ';';
    append_number(out, static_cast<int>(rgb & 0xFF));
    return;
  }
  // Colour 12 is 4 with the bright bit; 4 maps to ANSI 1, giving 91 as foreground or 101 as
  // background.
  int ansi = kAnsiOrder[colour & 7];
  bool bright = (colour & 8) != 0;
  append_number(out, (background ? (bright ? 100 : 40) : (bright ? 90 : 30)) + ansi);
}

const TerminalCapabilities& xterm_cursor() {
  // Built on the first call and kept for the whole run, so the returned reference stays valid.
  static const TerminalCapabilities defaults = [] {
    TerminalCapabilities c;
    c.cursor_normal = "\x1b[4 q";  // steady underline
    c.cursor_insert = "\x1b[2 q";  // steady block
    return c;
  }();
  return defaults;
}

void set_line_drawing(TerminalView& view, bool on, const GlyphForm& form, std::string& out) {
  if (view.line_drawing == on) return;
  out += on ? form.line_drawing_on : form.line_drawing_off;
  view.line_drawing = on;
}

void default_colours(TerminalView& view, std::string& out) {
  out += "\x1b[0m";
  // The terminal's own colours match no PC attribute; -1 makes the next set_colours send a reset
  // and both colours in full.
  view.colours_sent = -1;
}

void set_cursor_colour(TerminalView& view, int colour, const TerminalCapabilities& terminal,
                       std::string& out) {
  // Nothing is sent for a negative colour, for a terminal without a sequence for it, or when that
  // colour is already set.
  if (colour < 0 || terminal.cursor_colour_start.empty() || view.cursor_colour_sent == colour)
    return;
  static constexpr char kHex[] = "0123456789abcdef";
  std::uint32_t rgb = kPalette[colour & 15];
  out += terminal.cursor_colour_start;
  out += "rgb:";
  // Takes red, green and blue in turn, two hex digits each: colour 6, 0xAA5500, becomes
  // rgb:aa/55/00.
  for (int shift = 16; shift >= 0; shift -= 8) {
    out += kHex[(rgb >> (shift + 4)) & 15];
    out += kHex[(rgb >> shift) & 15];
    if (shift > 0) out += '/';
  }
  out += terminal.cursor_colour_end;
  view.cursor_colour_sent = colour;
}

}  // namespace kestrin::platform
