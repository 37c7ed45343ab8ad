// SPDX-License-Identifier: MIT
#include "platform/terminal_render.h"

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
  // Every byte below 32 is an Esc starting a sequence; the grid sends none.
  for (char byte : out) {
    const unsigned char c = static_cast<unsigned char>(byte);
    EXPECT_TRUE(c >= 32 || c == 0x1b) << int{c};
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

}  // namespace
}  // namespace kestrin::platform
