// SPDX-License-Identifier: MIT
#include "platform/terminal/terminal_render.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>

#include "support/pty_terminal.h"

namespace kestrin::platform {
namespace {

using testing::VirtualTerminal;

// A grid, the renderer's view of the terminal, and a libvterm screen that
// runs the bytes: what the renderer sends is checked by what it shows.
struct Renderer {
  DisplayGrid grid;
  TerminalView view;
  RenderTarget target{25, 80, ColourMode::truecolor};
  VirtualTerminal screen{25, 80};

  Renderer() { fill(' ', 7); }
  void fill(std::uint8_t code, std::uint8_t attribute) {
    for (auto& row : grid)
      for (DisplayCell& cell : row) cell = {code, attribute};
  }
  std::string present(int row = 1, int column = 1, CursorStyle style = CursorStyle::hidden,
                      bool beep = false) {
    std::string out;
    render(view, grid, row, column, style, beep, target, out);
    screen.input(out);
    return out;
  }
};

std::size_t count(std::string_view text, std::string_view part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string_view::npos; at = text.find(part, at + 1))
    ++n;
  return n;
}

TEST(Render, FirstPresentDrawsEveryCellThenOnlyChanges) {
  Renderer r;
  r.fill(' ', 0x1E);
  r.grid[3][10] = {'A', 0x1E};
  std::string first = r.present();
  EXPECT_EQ(count(first, " "), 1999u);
  EXPECT_EQ(r.screen.cell(4, 11).text, "A");

  EXPECT_EQ(r.present(), "");  // nothing changed: nothing sent

  r.grid[3][11] = {'B', 0x1E};
  std::string typed = r.present();
  EXPECT_EQ(count(typed, "B"), 1u);
  EXPECT_EQ(typed, "\x1b[4;12HB") << "one move, the glyph, no colours: they did not change";
  EXPECT_EQ(r.screen.row_text(4), std::string(10, ' ') + "AB");
}

TEST(Render, ColourSequencesOnlyWhereTheAttributeChanges) {
  Renderer r;
  for (int c = 0; c < 40; ++c) r.grid[0][c] = {'x', 0x1F};
  std::string out = r.present();
  // Row 1: one change to 0x1F, one back to 7; then no colour change for the rest.
  EXPECT_EQ(count(out, "m"), 2u) << ::testing::PrintToString(out.substr(0, 200));
}

TEST(Render, GlyphsAreCodePage437AndNeverControlBytes) {
  Renderer r;
  for (int code = 0; code < 256; ++code)
    r.grid[code / 80][code % 80] = {static_cast<std::uint8_t>(code), 7};
  std::string out = r.present();
  // Every byte below 32 is an Esc starting a sequence or a move (CR, line
  // feed, backspace); the grid sends none.
  for (char byte : out) {
    const unsigned char c = static_cast<unsigned char>(byte);
    EXPECT_TRUE(c >= 32 || c == 0x1b || c == '\r' || c == '\n' || c == '\b') << int{c};
  }
  struct Glyph {
    int code;
    std::string_view utf8;
  } glyphs[] = {{0, " "},        {255, " "},      {1, "\u263A"},   {3, "\u2665"},
                {7, "\u2022"},   {8, "\u25D8"},   {10, "\u25D9"},  {13, "\u266A"},
                {27, "\u2190"},  {127, "\u2302"}, {130, "\u00E9"}, {186, "\u2551"},
                {201, "\u2554"}, {205, "\u2550"}, {230, "\u00B5"}, {65, "A"}};
  for (const Glyph& g : glyphs)
    EXPECT_EQ(r.screen.cell(g.code / 80 + 1, g.code % 80 + 1).text, g.utf8) << g.code;
  // Every cell landed in its own column: no glyph took two or moved the rest.
  for (int code = 32; code < 255; ++code)
    EXPECT_EQ(r.screen.cell(code / 80 + 1, code % 80 + 1).code, code) << code;
}

TEST(Render, TruecolourIsThePcPaletteExactly) {
  Renderer r;
  r.grid[0][0] = {'a', 0x06};         // brown on black
  r.grid[0][1] = {'b', 0x7E};         // yellow on light grey
  r.grid[0][2] = {'c', 0x18 | 0x80};  // grey on blue, blinking
  r.present();
  auto rgb = [](testing::CellColour c) { return c.red << 16 | c.green << 8 | c.blue; };
  EXPECT_EQ(rgb(r.screen.cell(1, 1).foreground), 0xAA5500);
  EXPECT_EQ(rgb(r.screen.cell(1, 1).background), 0x000000);
  EXPECT_EQ(rgb(r.screen.cell(1, 2).foreground), 0xFFFF55);
  EXPECT_EQ(rgb(r.screen.cell(1, 2).background), 0xAAAAAA);
  EXPECT_EQ(rgb(r.screen.cell(1, 3).foreground), 0x555555);
  EXPECT_EQ(rgb(r.screen.cell(1, 3).background), 0x0000AA);
  EXPECT_TRUE(r.screen.cell(1, 3).blink);
  EXPECT_FALSE(r.screen.cell(1, 2).blink);
}

TEST(Render, SixteenColoursAreMappedByMeaning) {
  Renderer r;
  r.target.colours = ColourMode::ansi16;
  // PC colour -> ANSI palette index.
  const int kAnsi[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
  for (int colour = 0; colour < 16; ++colour)
    r.grid[0][colour] = {'x', static_cast<std::uint8_t>(colour | (colour & 7) << 4)};
  r.present();
  for (int colour = 0; colour < 16; ++colour) {
    testing::ScreenCell cell = r.screen.cell(1, colour + 1);
    EXPECT_EQ(cell.foreground.index, kAnsi[colour]) << colour;
    EXPECT_EQ(cell.background.index, kAnsi[colour & 7]) << colour;
  }
}

TEST(Render, BlinkTurnsOffAgain) {
  Renderer r;
  r.grid[0][0] = {'a', 0x87};
  r.grid[0][1] = {'b', 0x07};
  r.present();
  EXPECT_TRUE(r.screen.cell(1, 1).blink);
  EXPECT_FALSE(r.screen.cell(1, 2).blink);
}

// A cut screen would leave the questions below the terminal's last row
// unseen: none of the grid shows, the notice never scrolls, and the cursor
// that lies outside stays hidden.
TEST(Render, SmallTerminalShowsNoPartOfTheGridAndNeverScrolls) {
  Renderer r;
  r.target = {10, 40, ColourMode::truecolor};
  VirtualTerminal small(10, 40);
  for (int row = 0; row < 25; ++row)
    for (int c = 0; c < 80; ++c) r.grid[row][c] = {static_cast<std::uint8_t>('A' + row), 7};
  std::string out;
  render(r.view, r.grid, 25, 80, CursorStyle::underline, false, r.target, out);
  small.input(out);
  EXPECT_TRUE(small.contains("this one is 40x10.")) << small.row_text(5);
  for (int row = 1; row <= 10; ++row)
    EXPECT_EQ(small.row_text(row).find("AAAA"), std::string::npos) << row;
  EXPECT_EQ(small.scrolled_lines(), 0);
  EXPECT_FALSE(small.cursor_visible()) << "the cursor lies outside the terminal";
}

TEST(Render, FullGridFillsTheLastCellWithoutScrolling) {
  Renderer r;
  r.fill('#', 0x17);
  r.present();
  EXPECT_EQ(r.screen.scrolled_lines(), 0);
  EXPECT_EQ(r.screen.row_text(25), std::string(80, '#'));
  EXPECT_EQ(r.screen.row_text(1), std::string(80, '#'));
}

TEST(Render, CursorShapeAndVisibility) {
  Renderer r;
  std::string out = r.present(5, 7, CursorStyle::underline);
  EXPECT_TRUE(r.screen.cursor_visible());
  EXPECT_EQ(r.screen.cursor_shape(), 2);  // underline
  EXPECT_EQ(r.screen.cursor_row(), 5);
  EXPECT_EQ(r.screen.cursor_column(), 7);

  out = r.present(5, 7, CursorStyle::underline);
  EXPECT_EQ(out, "") << "same cursor, same shape: nothing sent";

  out = r.present(5, 8, CursorStyle::block);
  EXPECT_EQ(r.screen.cursor_shape(), 1);
  EXPECT_EQ(r.screen.cursor_column(), 8);

  out = r.present(5, 8, CursorStyle::block);
  EXPECT_EQ(count(out, " q"), 0u);

  r.present(5, 81, CursorStyle::block);  // pending wrap shows in column 80
  EXPECT_EQ(r.screen.cursor_column(), 80);

  r.present(5, 8, CursorStyle::hidden);
  EXPECT_FALSE(r.screen.cursor_visible());

  // Cells drawn while the cursor is shown: hidden during the output, then
  // shown again at its place.
  r.present(2, 2, CursorStyle::underline);
  r.grid[10][10] = {'z', 7};
  out = r.present(2, 2, CursorStyle::underline);
  EXPECT_LT(out.find("\x1b[?25l"), out.find('z'));
  EXPECT_GT(out.rfind("\x1b[?25h"), out.find('z'));
  EXPECT_EQ(r.screen.cursor_row(), 2);
  EXPECT_EQ(r.screen.cursor_column(), 2);

  // A character typed at the cursor is the glyph alone: the cursor moves on
  // with it, as with any echo, and never jumps.
  r.grid[1][1] = {'y', 7};
  out = r.present(2, 3, CursorStyle::underline);
  EXPECT_EQ(out, "y");
  EXPECT_TRUE(r.screen.cursor_visible());
  EXPECT_EQ(r.screen.cursor_column(), 3);
}

TEST(Render, BeepGoesWithThePresent) {
  Renderer r;
  r.present();
  EXPECT_EQ(r.present(1, 1, CursorStyle::hidden, true), "\a");
  EXPECT_EQ(r.screen.bells(), 1);
}

TEST(Render, UnknownViewRepaintsEverything) {
  Renderer r;
  r.fill('q', 0x20);
  r.present();
  r.view.cells_known = false;  // as after a resize
  std::string again = r.present();
  EXPECT_EQ(count(again, "q"), 2000u);
}

// The terminal's default colours, as a cell shows them after SGR 0.
bool default_colours(const testing::ScreenCell& cell) {
  return cell.foreground.is_default && cell.background.is_default;
}

TEST(Render, SmallTerminalGetsANoticeOfTheSizeItNeeds) {
  Renderer r;
  r.fill('#', 0x1F);
  VirtualTerminal small(20, 60);
  small.input("\x1b[44mshell text\r\nmore");  // what was there, in colour
  RenderTarget target{20, 60, ColourMode::truecolor};
  std::string out;
  render(r.view, r.grid, 5, 5, CursorStyle::underline, false, target, out);
  small.input(out);
  EXPECT_EQ(small.row_text(10), std::string(13, ' ') + "Kestrin needs a terminal of 80x25,");
  EXPECT_EQ(small.row_text(11), std::string(21, ' ') + "this one is 60x20.");
  for (int row = 1; row <= 20; ++row) {
    if (row != 10 && row != 11) {
      EXPECT_EQ(small.row_text(row), "") << row;
    }
    for (int column : {1, 30, 60}) EXPECT_TRUE(default_colours(small.cell(row, column))) << row;
  }
  EXPECT_FALSE(small.cursor_visible());
  EXPECT_EQ(small.scrolled_lines(), 0);

  // The run goes on in the grid: nothing to send while the size stays, but
  // the beep.
  r.grid[4][4] = {'x', 0x1F};
  out.clear();
  render(r.view, r.grid, 5, 6, CursorStyle::underline, true, target, out);
  EXPECT_EQ(out, "\a");

  // Large enough again (the resize makes the view unknown): the whole grid,
  // as it is now.
  small.resize(25, 80);
  r.view.cells_known = false;
  out.clear();
  render(r.view, r.grid, 5, 6, CursorStyle::underline, false, {25, 80, ColourMode::truecolor}, out);
  small.input(out);
  EXPECT_EQ(small.row_text(5), "####x" + std::string(75, '#'));
  EXPECT_EQ(small.row_text(10), std::string(80, '#'));
  EXPECT_TRUE(small.cursor_visible());
}

TEST(Render, NoticeIsCutToATinyTerminal) {
  Renderer r;
  VirtualTerminal tiny(1, 12);
  std::string out;
  render(r.view, r.grid, 1, 1, CursorStyle::hidden, false, {1, 12, ColourMode::ansi16}, out);
  tiny.input(out);
  EXPECT_EQ(tiny.row_text(1), "Kestrin need");
  EXPECT_EQ(tiny.scrolled_lines(), 0);
}

TEST(Render, NoticeShownWideLeavesNothingBesideTheGridLater) {
  Renderer r;
  r.fill('#', 0x17);
  VirtualTerminal wide(20, 120);
  std::string out;
  render(r.view, r.grid, 1, 1, CursorStyle::hidden, false, {20, 120, ColourMode::truecolor}, out);
  wide.input(out);
  ASSERT_TRUE(wide.contains("this one is 120x20."));
  wide.resize(30, 120);
  r.view.cells_known = false;
  out.clear();
  render(r.view, r.grid, 1, 1, CursorStyle::hidden, false, {30, 120, ColourMode::truecolor}, out);
  wide.input(out);
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(wide.row_text(row), std::string(80, '#')) << row;
  for (int row = 26; row <= 30; ++row) EXPECT_EQ(wide.row_text(row), "") << row;
}

TEST(Render, ClearBlanksWhatLiesBesideAndBelowTheGrid) {
  Renderer r;
  r.fill(' ', 0x11);  // blue on blue, as screen 1 is cleared
  VirtualTerminal big(40, 120);
  std::string junk;
  for (int row = 1; row <= 40; ++row)
    junk += "\x1b[" + std::to_string(row) + ";1H" + std::string(120, 'j');
  big.input(junk);
  RenderTarget target{40, 120, ColourMode::truecolor};

  // Taken over as found: the first drawing covers the grid's cells only.
  std::string out;
  render(r.view, r.grid, 1, 1, CursorStyle::hidden, false, target, out);
  big.input(out);
  EXPECT_EQ(big.row_text(1), std::string(80, ' ') + std::string(40, 'j'));
  EXPECT_EQ(big.row_text(40), std::string(120, 'j'));

  r.view.clear_outside = true;  // the screen was cleared
  out.clear();
  render(r.view, r.grid, 1, 1, CursorStyle::hidden, false, target, out);
  big.input(out);
  for (int row = 1; row <= 40; ++row) {
    EXPECT_EQ(big.row_text(row), "") << row;
    EXPECT_TRUE(default_colours(big.cell(row, 100))) << row;
  }
  EXPECT_FALSE(default_colours(big.cell(25, 80))) << "the grid keeps its colours";
  EXPECT_FALSE(r.view.clear_outside);

  // On a terminal of exactly the grid's size there is nothing beside it.
  Renderer exact;
  exact.present();
  exact.view.clear_outside = true;
  EXPECT_EQ(exact.present(), "");
}

TEST(Render, CursorTakesTheForegroundColourWhereTheTerminalCanSetIt) {
  TerminalCapabilities xterm = read_terminal_capabilities("xterm-256color", false);
  Renderer r;
  r.target.terminal = &xterm;
  auto present = [&](RenderCursor cursor) {
    std::string out;
    render(r.view, r.grid, cursor, false, r.target, out);
    r.screen.input(out);
    return out;
  };
  present({1, 1, CursorStyle::hidden, 15});
  std::string shown = present({5, 7, CursorStyle::underline, 15});
  EXPECT_EQ(count(shown, "\x1b]12;rgb:ff/ff/ff\x07"), 1u) << ::testing::PrintToString(shown);
  EXPECT_LT(shown.find("\x1b]12;"), shown.find("\x1b[?25h"));
  EXPECT_EQ(present({5, 8, CursorStyle::underline, 15}).find("]12;"), std::string::npos)
      << "the same colour is not sent again";
  EXPECT_EQ(count(present({5, 9, CursorStyle::block, 7}), "\x1b]12;rgb:aa/aa/aa\x07"), 1u);
  EXPECT_EQ(count(present({5, 9, CursorStyle::block, 6}), "\x1b]12;rgb:aa/55/00\x07"), 1u);
  EXPECT_EQ(present({5, 9, CursorStyle::hidden, 14}), "\x1b[?25l")
      << "a hidden cursor needs no colour";

  // Terminals that cannot set it get nothing; nor does a caller without one.
  TerminalCapabilities screen = read_terminal_capabilities("screen", false);
  for (const TerminalCapabilities* terminal :
       {&screen, static_cast<TerminalCapabilities*>(nullptr)}) {
    Renderer plain;
    plain.target.terminal = terminal;
    std::string out;
    render(plain.view, plain.grid, {5, 7, CursorStyle::underline, 15}, false, plain.target, out);
    EXPECT_EQ(out.find("\x1b]"), std::string::npos);
    EXPECT_NE(out.find("\x1b[4 q"), std::string::npos);
  }
}

TEST(Render, LinuxConsoleCursorShapes) {
  TerminalCapabilities linux_console = read_terminal_capabilities("linux", false);
  Renderer r;
  r.target.terminal = &linux_console;
  r.present();
  EXPECT_NE(r.present(2, 2, CursorStyle::underline).find("\x1b[?2c"), std::string::npos);
  EXPECT_NE(r.present(2, 2, CursorStyle::block).find("\x1b[?4c"), std::string::npos);
}

TEST(Render, SevenBitLocaleDrawsTheFrameWithTheLineDrawingSet) {
  TerminalCapabilities xterm = read_terminal_capabilities("xterm-256color", false);
  std::setlocale(LC_CTYPE, "C");
  LocaleCharset charset = locale_charset(xterm);
  Renderer r;
  r.target.glyphs = &charset.glyphs;
  const std::uint8_t frame[] = {201, 205, 187, 'A', 130};
  for (int c = 0; c < 5; ++c) r.grid[0][c] = {frame[c], 7};
  r.grid[1][0] = {186, 7};
  std::string out = r.present();
  EXPECT_NE(out.find("\x1b(0lqk\x1b(BA?"), std::string::npos)
      << ::testing::PrintToString(out.substr(0, 40));
  for (char c : out) EXPECT_LT(static_cast<unsigned char>(c), 0x80) << "7-bit only";
  EXPECT_EQ(r.screen.cell(1, 1).text, "\u250c");  // ╔ drawn as ┌
  EXPECT_EQ(r.screen.cell(1, 2).text, "\u2500");
  EXPECT_EQ(r.screen.cell(1, 3).text, "\u2510");
  EXPECT_EQ(r.screen.cell(1, 4).text, "A");
  EXPECT_EQ(r.screen.cell(2, 1).text, "\u2502");
  EXPECT_EQ(r.screen.cell(2, 2).text, " ");
  // The set is switched off at the end of every update.
  EXPECT_LT(out.rfind("\x1b(0"), out.rfind("\x1b(B"));
  r.grid[5][5] = {205, 7};
  EXPECT_EQ(r.present(), "\x1b[6;6H\x1b(0q\x1b(B");
}

TEST(Render, Utf8FormIsTodaysBytes) {
  Renderer today, form;
  form.target.glyphs = &utf8_glyph_form();
  for (int code = 0; code < 256; ++code) {
    today.grid[code / 80][code % 80] = {static_cast<std::uint8_t>(code), 7};
    form.grid[code / 80][code % 80] = {static_cast<std::uint8_t>(code), 7};
  }
  EXPECT_EQ(form.present(3, 3, CursorStyle::underline),
            today.present(3, 3, CursorStyle::underline));
}

// Blanks are erased where the terminal fills erased cells with the
// background in force (bce): ECH inside the grid, EL only where the terminal
// is exactly 80 columns wide, ED only where it is exactly 80x25, since either
// would blank what lies beside or below the grid. Without bce (GNU screen)
// the blanks are written.
TEST(Render, BlanksAreErasedOnlyWhereThatKeepsToTheGrid) {
  TerminalCapabilities xterm = read_terminal_capabilities("xterm-256color", false);
  TerminalCapabilities screen = read_terminal_capabilities("screen", false);
  struct Case {
    const char* what;
    const TerminalCapabilities* terminal;
    int rows, columns;
    bool ech, el, ed;
  } cases[] = {
      {"xterm 80x25", &xterm, 25, 80, true, true, true},
      {"xterm 80x30", &xterm, 30, 80, true, true, false},
      {"xterm 100x25", &xterm, 25, 100, true, false, false},
      {"screen 80x25", &screen, 25, 80, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    VirtualTerminal shown(c.rows, c.columns);
    std::string junk;
    for (int row = 1; row <= c.rows; ++row)
      junk += "\x1b[" + std::to_string(row) + ";1H" +
              std::string(static_cast<std::size_t>(c.columns), 'j');
    shown.input(junk);
    DisplayGrid grid;
    for (auto& row : grid)
      for (DisplayCell& cell : row) cell = {' ', 0x17};
    std::string text = "Enter Type of Cooling";
    for (std::size_t i = 0; i < text.size(); ++i)
      grid[10][14 + i] = {static_cast<std::uint8_t>(text[i]), 0x1F};
    TerminalView view;
    RenderTarget target{c.rows, c.columns, ColourMode::ansi16, nullptr, c.terminal};
    std::string first, cleared;
    render(view, grid, 1, 1, CursorStyle::hidden, false, target, first);
    shown.input(first);
    for (auto& row : grid)
      for (DisplayCell& cell : row) cell = {' ', 0x44};  // cleared in red
    render(view, grid, 1, 1, CursorStyle::hidden, false, target, cleared);
    shown.input(cleared);
    std::string all = first + cleared;
    // Each where allowed and shorter: ED takes the whole clear where it may.
    bool ech = all.find('X') != std::string::npos, el = all.find("\x1b[K") != std::string::npos;
    EXPECT_EQ(all.find("\x1b[J") != std::string::npos, c.ed);
    EXPECT_TRUE(c.ech || !ech) << "no ECH without bce";
    EXPECT_TRUE(c.el || !el) << "no EL beside the grid";
    EXPECT_TRUE(!c.el || c.ed || el) << "EL for whole blank rows";
    EXPECT_TRUE(!c.ech || c.el || ech) << "ECH for blank rows";
    if (!c.ech) {
      EXPECT_GE(count(first, " "), 1979u) << "every blank written";
    } else {
      EXPECT_LT(first.size(), 400u);
      EXPECT_LT(cleared.size(), 250u);
    }
    for (int row = 1; row <= 25; ++row)
      for (int column = 1; column <= 80; ++column) {
        testing::ScreenCell cell = shown.cell(row, column);
        ASSERT_EQ(cell.text, " ") << row << "," << column;
        ASSERT_EQ(cell.background.index, 1) << row << "," << column;  // PC red is ANSI 1
      }
    if (c.columns > 80) {
      EXPECT_EQ(shown.cell(1, 81).text, "j") << "beside the grid stays";
    }
    if (c.rows > 25) {
      EXPECT_EQ(shown.cell(26, 1).text, "j") << "below the grid stays";
    }
  }
}

// Between the cells that change the cursor takes the shortest way, and a
// typed character at the end of the line in the colour in force is one byte.
TEST(Render, ShortestMovesBetweenChanges) {
  Renderer r;
  r.fill(' ', 0x17);
  for (int c = 0; c < 10; ++c) r.grid[4][c] = {'a', 0x17};
  r.present(5, 11, CursorStyle::underline);
  r.grid[4][10] = {'b', 0x17};
  EXPECT_EQ(r.present(5, 12, CursorStyle::underline), "b");
  r.grid[4][11] = {'c', 0x1F};
  EXPECT_EQ(r.present(5, 13, CursorStyle::underline), "\x1b[38;2;255;255;255mc")
      << "only the foreground changed";
  r.grid[4][12] = {'d', 0x1F};
  EXPECT_EQ(r.present(5, 14, CursorStyle::underline), "d");
  r.grid[4][13] = {'e', 0x1F};
  r.grid[4][12] = {' ', 0x17};  // the last but one typed over by a blank: back one, not a jump
  std::string out = r.present(5, 15, CursorStyle::underline);
  EXPECT_EQ(out.find("\x1b[?25l"), std::string::npos) << ::testing::PrintToString(out);
  EXPECT_LE(out.size(), 4u) << ::testing::PrintToString(out);
  r.grid[6][0] = {'x', 0x1F};
  out = r.present(5, 15, CursorStyle::underline);
  EXPECT_NE(out.find("\x1b[?25l"), std::string::npos) << "another row: hidden while it goes";
  EXPECT_NE(out.find("\r\n\nx"), std::string::npos) << ::testing::PrintToString(out);
  for (int column = 1; column <= 14; ++column)
    EXPECT_EQ(r.screen.cell(5, column).text, std::string(1, "aaaaaaaaaabc e"[column - 1]));
  EXPECT_EQ(r.screen.cell(7, 1).text, "x");
  EXPECT_EQ(r.screen.cursor_row(), 5);
  EXPECT_EQ(r.screen.cursor_column(), 15);
}

// Moves go down by line feeds; a scrolling region left by whatever ran before
// must not turn one of them into a scroll.
TEST(Render, LineFeedsNeverScrollARegionLeftBehind) {
  Renderer r;
  r.screen.input("\x1b[5;10r");
  for (int row = 0; row < 25; ++row) r.grid[row][0] = {static_cast<std::uint8_t>('A' + row), 7};
  r.present();
  for (int row = 7; row < 13; ++row) r.grid[row][1] = {'x', 7};
  std::string out = r.present();
  EXPECT_NE(out.find('\n'), std::string::npos) << ::testing::PrintToString(out);
  EXPECT_EQ(r.screen.scrolled_lines(), 0);
  for (int row = 1; row <= 25; ++row)
    EXPECT_EQ(r.screen.row_text(row),
              std::string(1, static_cast<char>('A' + row - 1)) + (row >= 8 && row <= 13 ? "x" : ""))
        << row;
}
}  // namespace
}  // namespace kestrin::platform
