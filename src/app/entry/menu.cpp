// SPDX-License-Identifier: MIT
// The menu window and its key loop.
#include "app/entry/menu.h"

#include <string>

#include "app/entry/kept_answers.h"
#include "console/input/key_poll.h"
#include "console/screen/colours.h"
#include "console/screen/display.h"
#include "console/screen/keys.h"
#include "console/screen/print.h"
#include "console/screen/text_functions.h"
#include "console/screen/text_screen.h"
#include "console/stop/end_program.h"

namespace kestrin {
namespace {

constexpr int kTopLeft = 201, kTopRight = 187, kBottomLeft = 200, kBottomRight = 188;
constexpr int kHorizontal = 205, kVertical = 186, kBlank = 32;

// The menu window: centred on row 12, column 40, an inside of 6 by 40.
constexpr int kMenuRow = 12, kMenuColumn = 40, kMenuHeight = 6, kMenuWidth = 40;

void put_at(int row, int column, const std::string& text, CallSite site = CallSite::current()) {
  locate(row, column, site);
  print_line(text, site);
}

struct MenuEntry {
  int row;
  const char* letter;
  const char* rest;
};
constexpr MenuEntry kEntries[] = {
    {11, "S", "ave File"},
    {12, "N", "ew  File"},
    {13, "E", "xit Prog"},
};

// On a terminal in its own line mode the letters come a line at a time:
// what follows N on its line, the line's end included, is no answer to the
// next tube's first question.
void drop_rest_of_line() {
  if (!text_screen.line_mode) return;
  std::string key;
  do assign_text(key, poll_key());
  while (compare_text(key, "\n") != 0 && compare_text(key, "\r") != 0);
}

}  // namespace

void draw_window(int row, int column, int height, int width, int background, int foreground,
                 int fill) {
  int top = row - (height / 2 + 1);
  int bottom = row + height / 2 + 1;
  int first = row - height / 2;
  int left = column - (width / 2 + 2);
  int right = column + width / 2 + 2;
  int fill_column = column - width / 2;

  set_color(foreground, background);
  put_at(top, left, repeat_char(1, kTopLeft));
  put_at(top, right, repeat_char(1, kTopRight));
  put_at(bottom, left, repeat_char(1, kBottomLeft));
  put_at(bottom, right, repeat_char(1, kBottomRight));
  put_at(top, left + 1, repeat_char(width + 3, kHorizontal));
  put_at(bottom, left + 1, repeat_char(width + 3, kHorizontal));
  for (int y = first; y <= first + height; ++y) {
    set_color(foreground, background);
    put_at(y, left, repeat_char(1, kVertical));
    put_at(y, right, repeat_char(1, kVertical));
    set_color(fill, background);
    put_at(y, left + 1, repeat_char(1, kBlank));
    put_at(y, right - 1, repeat_char(1, kBlank));
    set_color(fill, fill);
    put_at(y, fill_column, repeat_char(width + 1, kBlank));
  }
}

void run_menu() {
  set_color(kBrightWhite, kBlue);
  clear_screen();
  draw_window(kMenuRow, kMenuColumn, kMenuHeight, kMenuWidth, kBlack, kBrightWhite, kLightCyan);
  set_color(kBrightWhite, kBlack);
  put_at(8, 33, " Select Entry ");
  for (const MenuEntry& entry : kEntries) {
    set_color(kRed, kLightCyan);
    put_at(entry.row, 36, entry.letter);
    set_color(kBlack, kLightCyan);
    put_at(entry.row, 37, entry.rest);
  }
  // Keys are taken in the order pressed; between keys the loop sleeps in
  // the keyboard wait instead of spinning.
  std::string key;
  for (;;) {
    assign_text(key, to_upper(poll_key()));
    if (key.empty()) {
      wait_for_key();
      continue;
    }
    if (compare_text(key, "N") == 0) {
      drop_rest_of_line();
      return;
    }
    if (compare_text(key, "S") == 0) save_tube();
    if (compare_text(key, "E") == 0) end_program();
  }
}

}  // namespace kestrin
