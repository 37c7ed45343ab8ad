#include "platform/terminal_render.h"

#include <gtest/gtest.h>

#include <algorithm>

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

TEST(Render, SmallTerminalShowsThePartThatFitsAndNeverScrolls) {
  Renderer r;
  r.target = {10, 40, ColourMode::truecolor};
  VirtualTerminal small(10, 40);
  for (int row = 0; row < 25; ++row)
    for (int c = 0; c < 80; ++c) r.grid[row][c] = {static_cast<std::uint8_t>('A' + row), 7};
  std::string out;
  render(r.view, r.grid, 25, 80, CursorStyle::underline, false, r.target, out);
  small.input(out);
  EXPECT_EQ(small.row_text(1), std::string(40, 'A'));
  EXPECT_EQ(small.row_text(10), std::string(40, 'J'));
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

}  // namespace
}  // namespace kestrin::platform
