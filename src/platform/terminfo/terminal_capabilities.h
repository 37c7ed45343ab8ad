// SPDX-License-Identifier: MIT
// What the terminal named by TERM can do, read once from its terminfo entry.
//
// Everything is copied out into plain strings, ready to send, so that nothing
// later (the renderer, the signal-safe give-back) needs terminfo again. A
// TERM that is unset, unknown or has no entry gives the xterm-compatible
// defaults the program always used.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kestrin::platform {

// Terminal families whose behaviour differs where terminfo says nothing.
enum class TerminalFamily : std::uint8_t {
  other,
  xterm,
  vte,
  rxvt,
  st,
  tmux,
  screen,
  linux_console
};

// One key string of the entry, by its terminfo name ("kich1", "kLFT5", ...).
struct TerminfoKey {
  std::string name;
  std::string bytes;
};

struct TerminalCapabilities {
  std::string term;    // TERM as found; empty when unset
  bool entry = false;  // terminfo had an entry for it
  TerminalFamily family = TerminalFamily::other;

  std::string keypad_on;   // smkx: keys send their application forms
  std::string keypad_off;  // rmkx

  int colours = 8;             // colors#
  bool direct_colour = false;  // the RGB or Tc extension: 24-bit SGR works

  // Cursor shapes: the PC's normal (underline) and insert (lower half, a
  // block where the terminal has no half) shapes, and the terminal's own
  // shape back. Empty: the terminal cannot change its cursor shape.
  std::string cursor_normal;
  std::string cursor_insert;
  std::string cursor_shape_reset;

  // The cursor colour: start + an X11 colour ("rgb:ff/ff/ff") + end sets it,
  // reset gives the terminal's own colour back. Empty start: it cannot be set.
  std::string cursor_colour_start;
  std::string cursor_colour_end;
  std::string cursor_colour_reset;

  bool back_colour_erase = false;  // bce: erasing fills with the current background
  std::string erase_characters;    // ech, a terminfo template taking the count
  // ech expanded around its count: start + the count in decimal + end. Both
  // empty when ech is missing or not of that plain form.
  std::string erase_characters_start, erase_characters_end;
  std::string erase_line;         // el: to the end of the line
  std::string erase_below;        // ed: to the end of the screen
  bool cursor_addressing = true;  // cup; without it the terminal is a line printer (dumb)

  // The line-drawing set: acsc pairs (VT100 character, character to send) and
  // the strings that switch to it and back.
  std::string line_drawing_pairs;
  std::string line_drawing_on;
  std::string line_drawing_off;

  std::vector<TerminfoKey> keys;  // only those the entry has, each starting with Esc
};

// Reads the entry of term (nullptr or empty: none). inside_tmux: TMUX is set,
// so that a TERM of screen* is tmux in its screen guise.
TerminalCapabilities read_terminal_capabilities(const char* term, bool inside_tmux);

TerminalFamily terminal_family(const std::string& term, bool inside_tmux);

}  // namespace kestrin::platform
