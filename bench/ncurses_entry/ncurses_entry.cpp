// SPDX-License-Identifier: MIT
// The yardstick of the byte benchmark: the four data-entry screens and the
// menu drawn with ncurses from the same keys, as a careful ncurses program
// would draw them. Colour pairs by the PC colours' meaning (bright
// foregrounds as colours 8-15), use_default_colors(), bkgdset and erase()
// for a clear, ncurses' own screen diff, one refresh() per key, the frame
// as wide characters. Benchmarks only.
#define NCURSES_WIDECHAR 1
#include <curses.h>

#include <clocale>
#include <string>

namespace {

// Plays a fixed data-entry session on the terminal: a first screen with two questions, three more
// screens driven by a prompt table, then a menu that waits for E. Answers are echoed but not kept.
// Drawing state passes through colours, which set_color fills and which clears, wide glyphs and
// echoed keys read, so a colour must be chosen before them. The drawing helpers take rows and
// columns from 1, while the direct move calls count from 0.
int curses_colour(int pc) {
  // PC colours keep blue in bit 0 and red in bit 2, ANSI the other way round. PC 14 has low bits
  // 6, which map to 3, and the bright bit makes it 11.
  static const int kAnsiOrder[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  return kAnsiOrder[pc & 7] + ((pc & 8) != 0 ? 8 : 0);
}

attr_t colours = 0;

void set_color(int foreground, int background) {
  // One pair number per combination, from 1 up because pair 0 is the terminal default: (15, 1)
  // gives 122. Backgrounds keep three bits, so 11 becomes 3.
  short pair = static_cast<short>(1 + foreground * 8 + (background & 7));
  init_pair(pair, static_cast<short>(curses_colour(foreground)),
            static_cast<short>(curses_colour(background & 7)));
  colours = COLOR_PAIR(pair);
  attrset(static_cast<int>(colours));
}

void clear_screen() {
  // Must come before erase, which fills the window with the background set here.
  bkgdset(' ' | colours);
  erase();
}

void show_at(int row, int column, const std::string& text) {
  mvaddstr(row - 1, column - 1, text.c_str());
}

void put_wide(int row, int column, const wchar_t* glyph, int count = 1) {
  cchar_t cell;
  // setcchar takes the pair as a number of its own, so it is extracted from the attribute.
  setcchar(&cell, glyph, A_NORMAL, static_cast<short>(PAIR_NUMBER(colours)), nullptr);
  for (int i = 0; i < count; ++i) mvadd_wch(row - 1, column - 1 + i, &cell);
}

// The answer typed at the cursor; one refresh per key.
void read_line() {
  addstr("? ");
  curs_set(1);
  for (;;) {
    refresh();
    int key = getch();
    // With nonl, Enter arrives as '\r'; keypad mode can also report KEY_ENTER.
    if (key == '\r' || key == '\n' || key == KEY_ENTER) break;
    if (key == ERR) continue;
    if (key >= 32 && key < 127) addch(static_cast<chtype>(key) | colours);
  }
}

void show_credits() {
  set_color(7, 1);
  show_at(23, 19, "Kestrin: vacuum tube data entry for Velmor");
}

void ask_at(int row, const std::string& prompt) {
  show_at(row, 15, prompt);
  // Zero-based, so the answer starts two rows below the prompt: a prompt on row 5 is answered on
  // row 7.
  move(row + 1, 14);
  read_line();
}

void draw_menu() {
  set_color(15, 1);
  clear_screen();
  set_color(15, 0);
  put_wide(8, 18, L"\u2554");
  put_wide(8, 62, L"\u2557");
  put_wide(16, 18, L"\u255A");
  put_wide(16, 62, L"\u255D");
  put_wide(8, 19, L"\u2550", 43);
  put_wide(16, 19, L"\u2550", 43);
  for (int y = 9; y <= 15; ++y) {
    set_color(15, 0);
    put_wide(y, 18, L"\u2551");
    put_wide(y, 62, L"\u2551");
    set_color(11, 0);
    show_at(y, 19, " ");
    show_at(y, 61, " ");
    set_color(11, 11);
    show_at(y, 20, std::string(41, ' '));
  }
  set_color(15, 0);
  // Drawn after the top border because it overwrites columns 33 to 46 of it.
  show_at(8, 33, " Select Entry ");
  const char* letters[] = {"S", "N", "E"};
  const char* rests[] = {"ave File", "ew  File", "xit Prog"};
  for (int i = 0; i < 3; ++i) {
    set_color(4, 11);
    show_at(11 + i, 36, letters[i]);
    set_color(0, 11);
    show_at(11 + i, 37, rests[i]);
  }
  curs_set(0);
}

}  // namespace

int main() {
  // Needed before initscr so that ncurses encodes the wide frame characters for the user's locale.
  std::setlocale(LC_ALL, "");
  initscr();
  raw();
  noecho();
  nonl();
  keypad(stdscr, TRUE);
  start_color();
  use_default_colors();

  set_color(1, 1);
  clear_screen();
  show_credits();
  set_color(15, 1);
  show_at(2, 29, "Kestrin");
  show_at(3, 39, "for");
  show_at(4, 26, "Velmor Version 2.0  (c) 2026");
  set_color(14, 1);
  show_at(9, 25, "ENTER FOLLOWING TUBE PARAMETERS");
  set_color(15, 1);
  show_at(11, 15, "Enter Abbreviated Tube Name for DOS ASCII Data File");
  move(13, 14);
  read_line();
  show_at(16, 15, "Enter Type of Cooling");
  move(17, 14);
  read_line();

  const char* screens[3][5] = {
      {"Max DC Plate Voltage", "DC Plate Voltage LO for EGG Curve",
       "DC Plate Voltage HI for EGG Curve", "Enter Amplification Factor", nullptr},
      {"Enter Cath-Grid Capacitance in pF", "Enter Plate-Grid Capacitance in pF",
       "Enter Max Plate Dissipation", "Enter Max Grid Dissipation", nullptr},
      {"Enter the 8 IB (Amps) Data Points Lowest to Highest",
       "Enter the 8 corresponding Grid Voltage @ EBLow",
       "Enter the 8 corresponding Grid Voltage @ EBHi",
       "Enter the 8 corresponding Grid Current @ EBLow",
       "Enter the 8 corresponding Grid Current @ EBHi"},
  };
  for (int s = 0; s < 3; ++s) {
    clear_screen();
    show_credits();
    // Five prompts four rows apart from row 3 end at row 19 with the answer on 21, still above the
    // credits on row 23.
    int row = s == 2 ? 3 : 5;
    for (const char* prompt : screens[s]) {
      if (prompt == nullptr) break;
      ask_at(row, prompt);
      row += 4;
    }
  }
  draw_menu();
  for (;;) {
    refresh();
    int key = getch();
    if (key == 'e' || key == 'E') break;
  }
  endwin();
  return 0;
}
