// SPDX-License-Identifier: MIT
#include "platform/terminfo/terminal_capabilities.h"

#include <cstdint>
#include <string_view>

// After the standard headers: term.h defines a macro for every capability
// name (columns, lines, bell, ...).
#define NCURSES_NOMACROS
#include <curses.h>
#include <term.h>
#undef cursor_normal  // a field of ours

namespace kestrin::platform {

namespace {

constexpr std::string_view kDecscusr = "\x1b[%p1%d q";

bool starts_with(const std::string& text, std::string_view prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

// tigetstr's absent (null) and not-a-string ((char*)-1) both read as empty.
std::string string_capability(const char* name) {
  char* value = tigetstr(name);
  if (value == nullptr || reinterpret_cast<std::intptr_t>(value) == -1) return {};
  return value;
}

bool flag_capability(const char* name) {
  return tigetflag(name) > 0;
}

// RGB is a flag in most entries, a number or a string (bits per channel) in
// some; any of them means direct colour.
bool has_rgb() {
  return flag_capability("RGB") || tigetnum("RGB") > 0 || !string_capability("RGB").empty();
}

std::string expand(const std::string& templ, int parameter) {
  if (templ.empty()) return {};
  const char* out = tiparm(templ.c_str(), parameter);
  return out != nullptr ? out : std::string();
}

// Splits the expansion of a template with one string parameter around that
// parameter; false when it does not appear exactly once.
bool split_string_template(const std::string& templ, std::string& start, std::string& end) {
  static char marker[] = "\x01";
  if (templ.empty()) return false;
  const char* expanded = tiparm(templ.c_str(), marker);
  if (expanded == nullptr) return false;
  std::string text = expanded;
  std::size_t at = text.find('\x01');
  if (at == std::string::npos || text.find('\x01', at + 1) != std::string::npos) return false;
  start = text.substr(0, at);
  end = text.substr(at + 1);
  return true;
}

// Splits the expansion of a template with one number parameter around that
// number, written in decimal; false when it does not appear exactly once.
bool split_number_template(const std::string& templ, std::string& start, std::string& end) {
  constexpr int kMarker = 7193;
  if (templ.empty()) return false;
  const char* expanded = tiparm(templ.c_str(), kMarker);
  if (expanded == nullptr) return false;
  std::string text = expanded;
  std::size_t at = text.find("7193");
  if (at == std::string::npos || text.find("7193", at + 1) != std::string::npos) return false;
  start = text.substr(0, at);
  end = text.substr(at + 4);
  return true;
}

// Families that take the OSC 12 / OSC 112 pair for the cursor colour even
// when the entry has no Cs/Cr: xterm, VTE and tmux (which hands it on to the
// terminal outside). st and urxvt set the colour but ignore OSC 112, so the
// colour would outlive the program; GNU screen drops both; the Linux console
// would print the string as text.
bool takes_osc_cursor_colour(TerminalFamily family) {
  return family == TerminalFamily::xterm || family == TerminalFamily::vte ||
         family == TerminalFamily::tmux;
}

constexpr const char* kKeyNames[] = {
    "kich1", "kdch1", "khome", "kend",  "kcuu1", "kcud1", "kcub1", "kcuf1", "knp",   "kpp",  "kf1",
    "kf2",   "kf3",   "kf4",   "kf5",   "kf6",   "kf7",   "kf8",   "kf9",   "kf10",  "kf11", "kf12",
    "kent",  "kb2",   "kcbt",  "kLFT5", "kRIT5", "kEND5", "kHOM5", "kNXT5", "kPRV5", "kUP5", "kDN5",
    "kIC5",  "kDC5",  "kLFT",  "kRIT",  "kHOM",  "kEND",  "kIC",   "kDC",   "kNXT",  "kPRV",
};

// What the program has always assumed: an xterm-compatible terminal.
TerminalCapabilities xterm_defaults() {
  TerminalCapabilities c;
  c.cursor_normal = "\x1b[4 q";
  c.cursor_insert = "\x1b[2 q";
  c.cursor_shape_reset = "\x1b[0 q";
  c.line_drawing_pairs = "``aaffggiijjkkllmmnnooppqqrrssttuuvvwwxxyyzz{{||}}~~";
  c.line_drawing_on = "\x1b(0";
  c.line_drawing_off = "\x1b(B";
  return c;
}

void read_cursor_shapes(TerminalCapabilities& c) {
  std::string set = string_capability("Ss");
  if (!set.empty()) {
    c.cursor_normal = expand(set, 4);  // steady underline
    c.cursor_insert = expand(set, 2);  // steady block
    // The DECSCUSR form takes 0, the shape the user configured; Se often
    // names one fixed shape instead.
    c.cursor_shape_reset = set == kDecscusr ? "\x1b[0 q" : string_capability("Se");
  } else if (c.family == TerminalFamily::linux_console) {
    // The console's own cursor sizes: 2 underline, 4 lower half, 0 default.
    c.cursor_normal = "\x1b[?2c";
    c.cursor_insert = "\x1b[?4c";
    c.cursor_shape_reset = "\x1b[?0c";
  }
  // Otherwise the DECSCUSR defaults stay: urxvt and tmux take it without
  // saying so, others ignore it.
}

void read_cursor_colour(TerminalCapabilities& c) {
  std::string set = string_capability("Cs");
  std::string reset = string_capability("Cr");
  if (!set.empty() && !reset.empty() &&
      split_string_template(set, c.cursor_colour_start, c.cursor_colour_end)) {
    c.cursor_colour_reset = reset;
    return;
  }
  c.cursor_colour_start.clear();
  c.cursor_colour_end.clear();
  if (!takes_osc_cursor_colour(c.family)) return;
  static const std::string kStart = "\x1b]12;", kEnd = "\x07", kReset = "\x1b]112\x07";
  c.cursor_colour_start = kStart;
  c.cursor_colour_end = kEnd;
  c.cursor_colour_reset = kReset;
}

}  // namespace

TerminalFamily terminal_family(const std::string& term, bool inside_tmux) {
  if (starts_with(term, "tmux")) return TerminalFamily::tmux;
  if (starts_with(term, "screen"))
    return inside_tmux ? TerminalFamily::tmux : TerminalFamily::screen;
  if (starts_with(term, "xterm")) return TerminalFamily::xterm;
  if (starts_with(term, "vte") || starts_with(term, "gnome")) return TerminalFamily::vte;
  if (starts_with(term, "rxvt")) return TerminalFamily::rxvt;
  if (term == "st" || starts_with(term, "st-") || starts_with(term, "stterm"))
    return TerminalFamily::st;
  if (term == "linux" || starts_with(term, "linux-")) return TerminalFamily::linux_console;
  return TerminalFamily::other;
}

TerminalCapabilities read_terminal_capabilities(const char* term, bool inside_tmux) {
  TerminalCapabilities c = xterm_defaults();
  if (term == nullptr || *term == '\0') return c;
  c.term = term;
  c.family = terminal_family(c.term, inside_tmux);

  use_extended_names(TRUE);
  int status = 0;
  TERMINAL* before = cur_term;
  // The descriptor only serves ncurses' size probe, which nothing here uses.
  if (setupterm(term, -1, &status) != OK || status != 1) {
    if (cur_term != before) del_curterm(cur_term);
    set_curterm(before);
    return c;
  }
  c.entry = true;
  c.keypad_on = string_capability("smkx");
  c.keypad_off = string_capability("rmkx");
  int colours = tigetnum("colors");
  c.colours = colours > 0 ? colours : 0;
  c.direct_colour = has_rgb() || flag_capability("Tc");
  read_cursor_shapes(c);
  read_cursor_colour(c);
  c.back_colour_erase = flag_capability("bce");
  c.erase_characters = string_capability("ech");
  if (!split_number_template(c.erase_characters, c.erase_characters_start,
                             c.erase_characters_end)) {
    c.erase_characters_start.clear();
    c.erase_characters_end.clear();
  }
  c.erase_line = string_capability("el");
  c.erase_below = string_capability("ed");
  c.cursor_addressing = !string_capability("cup").empty();
  c.line_drawing_pairs = string_capability("acsc");
  c.line_drawing_on = string_capability("smacs");
  c.line_drawing_off = string_capability("rmacs");
  for (const char* name : kKeyNames) {
    std::string bytes = string_capability(name);
    if (bytes.size() >= 2 && bytes[0] == '\x1b') c.keys.push_back({name, bytes});
  }

  TERMINAL* loaded = set_curterm(before);
  del_curterm(loaded);
  return c;
}

}  // namespace kestrin::platform
