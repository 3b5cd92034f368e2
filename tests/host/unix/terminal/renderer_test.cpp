/*
 * Checks a Renderer's bytes by playing them into a libvterm terminal and comparing what it shows
 * with the Screen. A test fills a Screen, collects one frame with render(), feeds it to a
 * VtermReplay, then judges glyphs, colours, blink and cursor with shows_screen() and
 * outside_is_black(). A Renderer goes by what it sent before, so its frames must reach the same
 * terminal in order, or the two fall out of step. Feeding a single change to a blank terminal
 * instead reveals which cells that change writes.
 */
#include "host/unix/terminal/renderer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <random>
#include <string>

#include "console/cp437.h"
#include "console/drawing.h"
#include "support/vterm_replay.h"

namespace velmo {
namespace {

using testing::decode_utf8;
using testing::VtermReplay;

// ---------------------------------------------------------------- fixtures

// Every character and, in steps coprime with 256, every attribute.
Screen pattern_screen() {
  Screen screen;
  // Cell 7 gets character 7 and attribute 7 * 37 = 259, which wraps to 3. Neighbouring cells
  // always differ in attribute, so a pen that is not updated from one cell to the next shows up at
  // once.
  for (int k = 0; k < SCREEN_ROWS * SCREEN_COLUMNS; ++k)
    screen.cells[k] = Cell{static_cast<std::uint8_t>(k % 256), static_cast<std::uint8_t>(k * 37 % 256)};
  screen.hardware_row = 7;
  screen.hardware_column = 33;
  return screen;
}

// The list screen as a user sees it: double frame, column rules, a few tasks and
// the highlighted message line.
Screen list_screen() {
  Screen screen;
  const std::uint8_t normal = 0x07, highlight = 0x70;
  // Fills the whole row and then sets its two edges, so it has to run before any text or column
  // rule on the same row, which it would wipe out.
  auto row_of = [&](int row, std::uint8_t first, std::uint8_t fill, std::uint8_t last) {
    fill_cells(screen, fill, row, 0, SCREEN_COLUMNS, normal);
    fill_cells(screen, first, row, 0, 1, normal);
    fill_cells(screen, last, row, 79, 1, normal);
  };
  row_of(0, 0xC9, 0xCD, 0xBB);
  row_of(1, 0xBA, ' ', 0xBA);
  put_text(screen, " Things To Do VELMO", 1, 1, normal);
  put_text(screen, "S U N D A Y", 1, 34, normal);
  put_text(screen, "December 21, 1986", 1, 60, normal);
  row_of(2, 0xCC, 0xCD, 0xB9);
  fill_cells(screen, 0xD1, 2, 8, 1, normal);
  fill_cells(screen, 0xD1, 2, 71, 1, normal);
  put_text(screen,
           "\xBA ENT'D \xB3 PRI           T A S K   D E S C R I P T I O N          HH:MM \xB3  DUE  \xBA",
           3, 0, normal);
  row_of(4, 0xC7, 0xC4, 0xB6);
  fill_cells(screen, 0xC5, 4, 8, 1, normal);
  fill_cells(screen, 0xC5, 4, 71, 1, normal);
  // A hex escape swallows every hex digit after it, so the space in "\xB3 A1" has to stay. The
  // date and its space take columns 2 to 7, which puts the first \xB3 on the rule at column 8.
  const char* tasks[] = {"12/19 \xB3 A1  Call the printer people about the ribbon    01:30 \xB3 12/22",
                         "12/20 \xB3 B2  Quarterly report draft                      04:00 \xB3 01/05",
                         "12/21 \xB3 C3  Back up the hard disk                       00:45 \xB3      "};
  // All fifteen rows get the frame and both rules; the index row - 5 stays inside tasks because
  // text goes on the first three alone.
  for (int row = 5; row <= 19; ++row) {
    row_of(row, 0xBA, ' ', 0xBA);
    fill_cells(screen, 0xB3, row, 8, 1, normal);
    fill_cells(screen, 0xB3, row, 71, 1, normal);
    if (row - 5 < 3) put_text(screen, tasks[row - 5], row, 2, normal);
  }
  row_of(20, 0xCC, 0xCD, 0xB9);
  for (int column : {8, 71}) fill_cells(screen, 0xCF, 20, column, 1, normal);
  for (int column : {11, 68}) fill_cells(screen, 0xCB, 20, column, 1, normal);
  put_text(screen, "\xBA F1=HELP  \xBA", 21, 0, normal);
  fill_cells(screen, ' ', 21, 13, 54, highlight);
  put_text(screen, "THINGS.2DO     3 Tasks      Press F1 for Help.", 21, 14, highlight);
  put_text(screen, "\xBA Esc=QUIT \xBA", 21, 67, normal);
  row_of(22, 0xBA, ' ', 0xBA);
  put_text(screen, " F2=TIME  \xC8", 22, 1, normal);
  fill_cells(screen, 0xCD, 22, 12, 56, normal);
  put_text(screen, "\xBC F10=SAVE ", 22, 68, normal);
  put_text(screen,
           "\xBA F3=DIR      F4=PRI    F5=MARK    F6=SORT    F7=CLEAR    F8=PRINT    F9 =GET  \xBA",
           23, 0, normal);
  row_of(24, 0xC8, 0xCD, 0xBC);
  // Later tests count from this position: on a 31x100 terminal they expect the cursor at row 3 + 5
  // and column 10 + 15.
  move_cursor(screen, 5, 15);
  return screen;
}

// Puts row 24 back to the plain edge that list_screen() draws, after a test has written over it.
// On a 24-row terminal this content decides which row is left out.
void row_of_lower_edge(Screen& screen) {
  fill_cells(screen, 0xCD, 24, 0, SCREEN_COLUMNS, 0x07);
  fill_cells(screen, 0xC8, 24, 0, 1, 0x07);
  fill_cells(screen, 0xBC, 24, 79, 1, 0x07);
}

// What some other program left on the terminal: everything covered in red x's.
std::string scribble(int rows, int columns) {
  std::string bytes = "\x1b[41;33m";
  for (int row = 0; row < rows; ++row) {
    // Each row is addressed on its own, counting from 1, and gets exactly its width in characters.
    // Nothing relies on wrapping, so filling the last row does not scroll the terminal.
    bytes += "\x1b[" + std::to_string(row + 1) + ";1H";
    bytes += std::string(static_cast<std::size_t>(columns), 'x');
  }
  // The pen is reset so that the red does not carry over into the frame that is fed next.
  return bytes + "\x1b[0m";
}

// Starts from an empty string, so the result holds this frame's bytes alone. The Screen is not
// const because rendering takes its pending beeps and sets them to zero.
std::string render(Renderer& renderer, Screen& screen, TerminalSize size) {
  std::string out;
  renderer.render(screen, size, out);
  return out;
}

// ---------------------------------------------------------------- judging cells

constexpr int ANSI_OF_CGA[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
// Bit 0 is blue, bit 1 green, bit 2 red and bit 3 bright. Colour 6 breaks the pattern: it is
// brown, 0xAA5500, with half the green that a dark yellow would have.
constexpr std::uint32_t CGA_RGB[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                       0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                       0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

// An explicit colour, never the terminal's default, and the one the CGA colour asks for.
bool is_cga_colour(const VTermColor& colour, int cga, bool truecolor) {
  // libvterm keeps the default flags beside the colour's own type and value, so a default black
  // would pass the value tests below as CGA 0 if it were not turned away first.
  if ((colour.type & VTERM_COLOR_DEFAULT_MASK) != 0) return false;
  // The ANSI palette has red in bit 0 and blue in bit 2, the reverse of CGA, so CGA blue, 1, must
  // arrive as index 4 and bright blue, 9, as index 12.
  if (!truecolor) return VTERM_COLOR_IS_INDEXED(&colour) && colour.indexed.idx == ANSI_OF_CGA[cga];
  std::uint32_t rgb = (colour.rgb.red << 16) | (colour.rgb.green << 8) | colour.rgb.blue;
  return VTERM_COLOR_IS_RGB(&colour) && rgb == CGA_RGB[cga];
}

// Glyph 0 marks a cell with nothing written in it. Reading it as a space lets the renderer blank a
// cell either by erasing it or by writing a space.
char32_t shown_glyph(const testing::ReplayCell& cell) { return cell.glyph == 0 ? U' ' : cell.glyph; }

// The expected glyph comes from cp437_to_utf8() itself, so these tests judge which character lands
// where and not the table's own entries.
char32_t expected_glyph(std::uint8_t code) { return decode_utf8(cp437_to_utf8(code)).at(0); }

::testing::AssertionResult mismatches(int count, const std::string& report) {
  // The count covers all differing cells, while the report names five at most, because the callers
  // stop adding positions after that.
  if (count == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << count << " cells differ, first:" << report;
}

// The screen's rows first to first + shown - 1, centred, hold its glyphs, colours and blink.
::testing::AssertionResult shows_rows(const VtermReplay& term, const Screen& screen, int first,
                                      int shown, bool truecolor) {
  // Integer division puts an odd spare row or column below or to the right: 31x100 gives top 3 and
  // left 10, 30x101 gives 2 and 10, and 26x81 gives 0 and 0.
  const int top = (term.rows() - shown) / 2, left = (term.columns() - SCREEN_COLUMNS) / 2;
  int count = 0;
  std::string report;
  for (int row = first; row < first + shown; ++row) {
    for (int column = 0; column < SCREEN_COLUMNS; ++column) {
      const Cell& want = screen.at(row, column);
      // Subtracting first moves the rows up when the screen's top is left out: with first = 1,
      // screen row 5 is looked for on terminal row 4.
      testing::ReplayCell got = term.cell(top + row - first, left + column);
      // The low four bits are the foreground, the next three the background and the top bit blink,
      // so 0x1E is yellow 14 on blue 1. Bold must be off: bright colours have to come from the
      // colour itself, since bold may change the font or the shade.
      bool same = shown_glyph(got) == expected_glyph(want.character) &&
                  is_cga_colour(got.foreground, want.attribute & 0x0F, truecolor) &&
                  is_cga_colour(got.background, (want.attribute >> 4) & 0x07, truecolor) &&
                  got.blink == ((want.attribute & 0x80) != 0) && !got.bold;
      // The increment sits behind !same, so matching cells leave the count alone, and it goes on
      // past five so that the total stays right.
      if (!same && ++count <= 5)
        report += " (" + std::to_string(row) + "," + std::to_string(column) + ")";
    }
  }
  return mismatches(count, report);
}

// The 80x25 area at its centred place holds the Screen's glyphs, colours and blink.
::testing::AssertionResult shows_screen(const VtermReplay& term, const Screen& screen, bool truecolor) {
  return shows_rows(term, screen, 0, SCREEN_ROWS, truecolor);
}

// Everything outside the centred area is blank on an explicit black.
::testing::AssertionResult outside_is_black(const VtermReplay& term, bool truecolor) {
  // Has to centre the same way as shows_rows(), or cells of the list would be judged as margin. On
  // a 25x80 terminal no cell lies outside and the check passes without looking at one.
  const int top = (term.rows() - SCREEN_ROWS) / 2, left = (term.columns() - SCREEN_COLUMNS) / 2;
  int count = 0;
  std::string report;
  for (int row = 0; row < term.rows(); ++row) {
    for (int column = 0; column < term.columns(); ++column) {
      bool inside = row >= top && row < top + SCREEN_ROWS && column >= left &&
                    column < left + SCREEN_COLUMNS;
      if (inside) continue;
      testing::ReplayCell got = term.cell(row, column);
      // The foreground is not judged, since a blank cell shows none of it.
      if ((shown_glyph(got) != U' ' || !is_cga_colour(got.background, 0, truecolor)) && ++count <= 5)
        report += " (" + std::to_string(row) + "," + std::to_string(column) + ")";
    }
  }
  return mismatches(count, report);
}

// Nothing that clears the scrollback or moves lines into it.
void expect_scrollback_untouched(const std::string& bytes, const VtermReplay& term) {
  // Some terminals push the visible screen into the scrollback on 2J, and 3J erases the
  // scrollback. A line feed on the bottom row scrolls a line off.
  EXPECT_EQ(bytes.find("\x1b[2J"), std::string::npos);
  EXPECT_EQ(bytes.find("\x1b[3J"), std::string::npos);
  EXPECT_EQ(bytes.find('\n'), std::string::npos);
  EXPECT_EQ(term.lines_scrolled_off(), 0);
}

// Only meaningful on a terminal that was blank before the bytes under test, because cells written
// earlier would be counted as well.
int cells_written(const VtermReplay& term) {
  int written = 0;
  for (int row = 0; row < term.rows(); ++row)
    for (int column = 0; column < term.columns(); ++column) written += term.cell(row, column).glyph != 0;
  return written;
}

// ---------------------------------------------------------------- complete frames

struct FrameCase {
  // Rows come first, so {31, 100} means 31 rows of 100 columns.
  TerminalSize size;
  bool truecolor;
};

class CompleteFrame : public ::testing::TestWithParam<FrameCase> {};

TEST_P(CompleteFrame, ShowsEveryCellCentredOnBlack) {
  const FrameCase& c = GetParam();
  VtermReplay term(c.size.rows, c.size.columns);
  // Covering the terminal first makes a cell the frame forgets show up as a red x; on a fresh
  // terminal it could pass for a blank one.
  term.feed(scribble(c.size.rows, c.size.columns));
  Renderer renderer(c.truecolor);
  Screen screen = pattern_screen();

  std::string bytes = render(renderer, screen, c.size);
  term.feed(bytes);

  EXPECT_TRUE(shows_screen(term, screen, c.truecolor));
  EXPECT_TRUE(outside_is_black(term, c.truecolor));
  expect_scrollback_untouched(bytes, term);
  // Searching backwards from position 0 can match only at the very start, so this is a prefix
  // test.
  EXPECT_EQ(bytes.rfind("\x1b[?2026h", 0), 0u) << "frame opens synchronized output";
  // The closing sequence is eight bytes long and has to be the last thing sent, so that the whole
  // frame falls inside the synchronized update.
  EXPECT_EQ(bytes.substr(bytes.size() - 8), "\x1b[?2026l");
}

// 80x25 exactly, larger both ways, an odd surplus, and one spare row and column.
INSTANTIATE_TEST_SUITE_P(
    Sizes, CompleteFrame,
    ::testing::Values(FrameCase{{25, 80}, false}, FrameCase{{25, 80}, true},
                      FrameCase{{31, 100}, false}, FrameCase{{31, 100}, true},
                      FrameCase{{30, 101}, false}, FrameCase{{26, 81}, true}));

TEST(RendererBudget, ListScreenFrameIsSmallAndFast) {
  for (bool truecolor : {false, true}) {
    Renderer renderer(truecolor);
    Screen screen = list_screen();
    std::string bytes = render(renderer, screen, {});
    // This allows about four bytes for each of the 2000 cells. Line-drawing characters already
    // take three in UTF-8, so there is no room for a colour sequence at every cell.
    EXPECT_LT(bytes.size(), 8192u);

    constexpr int ROUNDS = 200;
    std::string out;
    auto start = std::chrono::steady_clock::now();
    for (int k = 0; k < ROUNDS; ++k) {
      out.clear();
      // Without this, each round after the first would find nothing changed, send nothing and time
      // an empty render. The time is only printed; the test does not fail on a slow machine.
      renderer.invalidate();
      renderer.render(screen, {}, out);
    }
    std::chrono::duration<double, std::micro> elapsed = std::chrono::steady_clock::now() - start;
    std::printf("complete 80x25 list frame (%s): %zu bytes, %.1f us\n",
                truecolor ? "truecolor" : "16 colours", bytes.size(), elapsed.count() / ROUNDS);
    EXPECT_EQ(out, bytes) << "a repeated complete frame is the same bytes";
  }
}

// ---------------------------------------------------------------- incremental frames

class IncrementalFrame : public ::testing::TestWithParam<bool> {};

TEST_P(IncrementalFrame, SendsOnlyTheChangedCells) {
  const bool truecolor = GetParam();
  const TerminalSize size{25, 80};
  VtermReplay term(size.rows, size.columns);
  Renderer renderer(truecolor);
  Screen screen = list_screen();
  std::string full = render(renderer, screen, size);
  term.feed(full);

  // Lands on the word THINGS in the same attribute, and all six characters differ from the ones
  // they replace, so six cells change.
  put_text(screen, "Saved.", 21, 14, 0x70);
  screen.at(24, 79) = Cell{0xDB, 0x1E};             // the terminal's very last cell
  screen.at(10, 40).attribute |= 0x80;              // blink only
  // These two cells share an attribute and follow each other in memory but not on the terminal.
  // After the last column the cursor waits at the margin, so the second cell needs a placement of
  // its own.
  screen.at(23, 79) = Cell{'*', 0x4F};              // the end of a row, then the next row
  screen.at(24, 0) = Cell{'#', 0x4F};
  move_cursor(screen, 6, 20);
  std::string change = render(renderer, screen, size);
  term.feed(change);

  EXPECT_TRUE(shows_screen(term, screen, truecolor));
  expect_scrollback_untouched(change, term);
  EXPECT_EQ(term.cursor_row(), 6);
  EXPECT_EQ(term.cursor_column(), 20);
  EXPECT_LT(change.size() * 10, full.size()) << change.size() << " vs " << full.size();

  // Played on a blank terminal, the change writes exactly the cells that differ.
  VtermReplay blank(size.rows, size.columns);
  // The blank terminal's cursor starts at the top left, so a change that moved relative to where
  // the full frame ended would also go wrong here.
  blank.feed(change);
  // Six letters of the new message and the four single cells. The blinking cell is a space, which
  // has to be written and not erased to be counted.
  EXPECT_EQ(cells_written(blank), 6 + 4);
}

INSTANTIATE_TEST_SUITE_P(Palettes, IncrementalFrame, ::testing::Bool());

// What counts is the cell's value against what was last sent, not whether somebody wrote to it, so
// a change taken back before the next render costs no bytes.
TEST(IncrementalFrame, NothingChangedSendsNothing) {
  Renderer renderer(false);
  Screen screen = list_screen();
  render(renderer, screen, {});
  EXPECT_EQ(render(renderer, screen, {}), "");
  // Has to be a copy; a reference would change along with the cell and restore nothing.
  const Cell kept = screen.at(5, 15);
  screen.at(5, 15).character = 'x';
  screen.at(5, 15) = kept;  // changed and changed back between renders
  EXPECT_EQ(render(renderer, screen, {}), "");
}

TEST(IncrementalFrame, CursorMoveAloneSendsNoCells) {
  Renderer renderer(false);
  Screen screen = list_screen();
  render(renderer, screen, {31, 100});
  move_cursor(screen, 19, 78);
  std::string bytes = render(renderer, screen, {31, 100});

  // Played from the blank terminal's home position, the bytes reach row 22 and column 88 only if
  // the cursor move is absolute.
  VtermReplay blank(31, 100);
  blank.feed(bytes);
  EXPECT_EQ(cells_written(blank), 0);
  EXPECT_EQ(blank.cursor_row(), 3 + 19);
  EXPECT_EQ(blank.cursor_column(), 10 + 78);
  EXPECT_EQ(render(renderer, screen, {31, 100}), "");
}

// Each frame goes on from the cursor and pen the one before left, so a slip in
// that bookkeeping shows only frames later: replay a long run of updates, with
// runs ending on the terminal's last column, blink and colour changes, cursor
// moves alone and hidden cursors, and judge the terminal after every frame.
struct UpdateRun {
  TerminalSize size;
  bool truecolor;
};

class IncrementalFrames : public ::testing::TestWithParam<UpdateRun> {};

TEST_P(IncrementalFrames, EachOfARunOfUpdatesLeavesTheTerminalShowingTheScreen) {
  const UpdateRun& run = GetParam();
  const int top = (run.size.rows - SCREEN_ROWS) / 2, left = (run.size.columns - SCREEN_COLUMNS) / 2;
  VtermReplay term(run.size.rows, run.size.columns);
  Renderer renderer(run.truecolor);
  Screen screen = list_screen();
  term.feed(render(renderer, screen, run.size));

  // The fixed seed makes the same build go through the same updates on each run, so the frame
  // number in a failure can be reached again.
  std::mt19937 random(1986);
  auto pick = [&](int below) { return static_cast<int>(random() % static_cast<unsigned>(below)); };
  for (int frame = 0; frame < 300; ++frame) {
    // Mostly a few cells, now and then more than a synchronized update's worth,
    // sometimes none at all.
    const int kind = pick(10);
    // One frame in ten changes nothing, one in ten makes 90 to 289 fills, and the rest make 1 to
    // 6. A fill may cover several cells.
    const int cells = kind == 0 ? 0 : kind == 1 ? 90 + pick(200) : 1 + pick(6);
    for (int k = 0; k < cells; ++k) {
      const int row = pick(SCREEN_ROWS);
      // A quarter of the fills are forced to start in the last column, where the terminal's
      // delayed wrap makes the cursor's position easiest to get wrong.
      const int column = pick(4) == 0 ? SCREEN_COLUMNS - 1 : pick(SCREEN_COLUMNS);
      // Limited to what is left of the row: column 75 gives 1 to 5 and column 79 always gives 1,
      // so a fill does not run on into the next row.
      const int length = 1 + pick(SCREEN_COLUMNS - column);
      // A quarter of the fills flip only the blink bit of the first cell's attribute, and two
      // thirds are one cell long.
      fill_cells(screen, static_cast<std::uint8_t>(pick(256)), row, column, pick(3) == 0 ? length : 1,
                 static_cast<std::uint8_t>(pick(4) == 0 ? screen.at(row, column).attribute ^ 0x80
                                                        : pick(256)));
    }
    // When neither branch is taken the cursor keeps its place from the frame before, hidden or
    // not, so the renderer also has to put it back after cell changes alone.
    if (pick(5) == 0)
      hide_cursor(screen);
    else if (pick(2) == 0)
      move_cursor(screen, pick(SCREEN_ROWS), pick(SCREEN_COLUMNS));
    screen.cursor_shape = pick(4) == 0 ? CursorShape::Insert : CursorShape::Underline;

    const std::string bytes = render(renderer, screen, run.size);
    term.feed(bytes);
    SCOPED_TRACE("frame " + std::to_string(frame));
    // Stops at the first bad frame, because an incremental frame does not mend an earlier mistake
    // and the frames after it would fail for the same reason.
    ASSERT_TRUE(shows_screen(term, screen, run.truecolor));
    expect_scrollback_untouched(bytes, term);
    ASSERT_EQ(term.cursor_visible(), !screen.cursor_hidden());
    // A hidden cursor may be left anywhere, so its position is judged only while it shows.
    if (!screen.cursor_hidden()) {
      ASSERT_EQ(term.cursor_row(), top + screen.hardware_row);
      ASSERT_EQ(term.cursor_column(), left + screen.hardware_column);
    }
  }
  // One look after the last frame is meant to catch what any of the 300 updates spilt into the
  // margin.
  EXPECT_TRUE(outside_is_black(term, run.truecolor));
}

INSTANTIATE_TEST_SUITE_P(Sizes, IncrementalFrames,
                         ::testing::Values(UpdateRun{{25, 80}, false}, UpdateRun{{25, 80}, true},
                                           UpdateRun{{31, 100}, false}, UpdateRun{{26, 81}, true}));

// ---------------------------------------------------------------- cursor

TEST(RendererCursor, PlacedShapedAndShownAfterEachFrame) {
  const TerminalSize size{31, 100};
  VtermReplay term(size.rows, size.columns);
  Renderer renderer(false);
  Screen screen = list_screen();

  struct Step {
    int row, column;
    CursorShape shape;
    bool visible;
    int vterm_shape;
  };
  // Row 25 is one below the last row, which hides the cursor. The two steps there differ only in
  // shape, and the terminal must follow that even while nothing shows.
  const Step steps[] = {
      {5, 15, CursorShape::Underline, true, VTERM_PROP_CURSORSHAPE_UNDERLINE},
      {5, 16, CursorShape::Insert, true, VTERM_PROP_CURSORSHAPE_BLOCK},
      {24, 79, CursorShape::Insert, true, VTERM_PROP_CURSORSHAPE_BLOCK},
      {25, 0, CursorShape::Insert, false, VTERM_PROP_CURSORSHAPE_BLOCK},
      {25, 0, CursorShape::Underline, false, VTERM_PROP_CURSORSHAPE_UNDERLINE},
      {0, 0, CursorShape::Underline, true, VTERM_PROP_CURSORSHAPE_UNDERLINE},
  };
  for (const Step& step : steps) {
    screen.hardware_row = step.row;
    screen.hardware_column = step.column;
    screen.cursor_shape = step.shape;
    // Flipping the lowest bit turns the space, 0x20, into 0x21 and back, so the cell differs from
    // the last frame at each step.
    screen.at(12, 40).character ^= 1;  // a cell change too, so the cursor goes back after it
    term.feed(render(renderer, screen, size));
    SCOPED_TRACE("cursor at " + std::to_string(step.row) + "," + std::to_string(step.column));
    EXPECT_EQ(term.cursor_visible(), step.visible);
    EXPECT_EQ(term.cursor_shape(), step.vterm_shape);
    EXPECT_TRUE(term.cursor_blink());
    if (step.visible) {
      EXPECT_EQ(term.cursor_row(), 3 + step.row);
      EXPECT_EQ(term.cursor_column(), 10 + step.column);
    }
  }
}

TEST(RendererCursor, VisibilityAndShapeChangesAloneAreSent) {
  VtermReplay term(25, 80);
  Renderer renderer(false);
  Screen screen = list_screen();
  term.feed(render(renderer, screen, {}));

  hide_cursor(screen);
  term.feed(render(renderer, screen, {}));
  EXPECT_FALSE(term.cursor_visible());

  // The cursor is still hidden from the step before, so this is a change of shape and nothing
  // else.
  screen.cursor_shape = CursorShape::Insert;
  term.feed(render(renderer, screen, {}));
  EXPECT_EQ(term.cursor_shape(), VTERM_PROP_CURSORSHAPE_BLOCK);

  move_cursor(screen, 5, 15);
  term.feed(render(renderer, screen, {}));
  EXPECT_TRUE(term.cursor_visible());
  EXPECT_EQ(term.cursor_row(), 5);
  EXPECT_EQ(term.cursor_column(), 15);
  // The three updates after the first frame touched the cursor alone and must have left the cells
  // as they were.
  EXPECT_TRUE(shows_screen(term, screen, false));
}

// ---------------------------------------------------------------- bell

TEST(RendererBell, EachPendingBeepIsOneBelAndIsConsumed) {
  VtermReplay term(25, 80);
  Renderer renderer(false);
  Screen screen = list_screen();
  // Set before the first render, so the beeps go out together with a complete frame.
  screen.pending_beeps = 2;
  term.feed(render(renderer, screen, {}));
  EXPECT_EQ(term.bells(), 2);
  EXPECT_EQ(screen.pending_beeps, 0);

  screen.pending_beeps = 1;
  // With no cell or cursor change the bell goes out bare, without the synchronized-update
  // sequences around it.
  EXPECT_EQ(render(renderer, screen, {}), "\a");
  EXPECT_EQ(render(renderer, screen, {}), "");

  screen.pending_beeps = 1;
  // At 20x70 the notice replaces the list. The bell has to come after everything else in the
  // frame, which is why the last byte is enough to check.
  EXPECT_EQ(render(renderer, screen, {20, 70}).back(), '\a') << "the notice rings too";
  EXPECT_EQ(screen.pending_beeps, 0);
}

// ---------------------------------------------------------------- terminal size

TEST(RendererSize, ResizeRedrawsCompletelyAtTheNewCentre) {
  VtermReplay term(25, 80);
  Renderer renderer(true);
  Screen screen = list_screen();
  term.feed(render(renderer, screen, {25, 80}));

  // The area starts at row 2, column 10, then at 1, 5, then at 0, 0. Whatever is left from the
  // former place shows as a wrong cell or a margin that is not black.
  for (TerminalSize size : {TerminalSize{30, 100}, TerminalSize{27, 90}, TerminalSize{25, 80}}) {
    // The terminal takes its new size before the frame is fed, since the cursor positions in the
    // frame are worked out for that size.
    term.resize(size.rows, size.columns);
    std::string bytes = render(renderer, screen, size);
    term.feed(bytes);
    SCOPED_TRACE(std::to_string(size.columns) + "x" + std::to_string(size.rows));
    EXPECT_TRUE(shows_screen(term, screen, true));
    EXPECT_TRUE(outside_is_black(term, true));
    expect_scrollback_untouched(bytes, term);
  }
}

TEST(RendererSize, SmallTerminalShowsNoticeThenTheListAgain) {
  struct Small {
    TerminalSize size;
    const char* lines[2];  // from the middle row down, as they fit
  };
  // 79 columns and 23 rows each miss the minimum by one. The notice is 60 characters long there,
  // so 59 columns is just too narrow and splits it before the bracket; 20 columns cut the first
  // line after "termin", and 1x1 leaves room for the v alone.
  const Small cases[] = {
      {{25, 79}, {"velmo needs a terminal of at least 80x24 (this one is 79x25)", ""}},
      {{23, 80}, {"velmo needs a terminal of at least 80x24 (this one is 80x23)", ""}},
      // Too narrow for the whole text on one line: no character is lost.
      {{24, 59}, {"velmo needs a terminal of at least 80x24", "(this one is 59x24)"}},
      {{3, 20}, {"velmo needs a termin", "(this one is 20x3)"}},
      {{1, 1}, {"v", ""}},
  };
  for (const Small& c : cases) {
    SCOPED_TRACE(c.lines[0]);
    VtermReplay term(c.size.rows, c.size.columns);
    term.feed(scribble(c.size.rows, c.size.columns));
    Renderer renderer(false);
    Screen screen = list_screen();
    const Screen before = screen;

    std::string bytes = render(renderer, screen, c.size);
    term.feed(bytes);
    expect_scrollback_untouched(bytes, term);
    EXPECT_FALSE(term.cursor_visible());
    for (int row = 0; row < c.size.rows; ++row) {
      std::string text = term.row_text(row);
      // On 3 rows the middle row is 1, so the two lines belong on rows 1 and 2. Other rows give a
      // line outside 0 and 1 and have to be blank.
      const int line = row - c.size.rows / 2;
      const std::string expected = line == 0 || line == 1 ? c.lines[line] : "";
      const std::size_t from = text.find_first_not_of(' ');
      // Blanks at both ends are cut off, so centring is not judged here. An all-blank row has no
      // first character, and substr() would throw on npos, hence the separate case.
      EXPECT_EQ(from == std::string::npos ? "" : text.substr(from, text.find_last_not_of(' ') - from + 1),
                expected);
      for (int column = 0; column < c.size.columns; ++column)
        EXPECT_TRUE(is_cga_colour(term.cell(row, column).background, 0, false));
    }
    EXPECT_EQ(render(renderer, screen, c.size), "");
    EXPECT_TRUE(screen.cells == before.cells) << "the list itself is untouched";

    // There is no invalidate() here: the new size alone has to bring back the list and the cursor,
    // with the same Renderer.
    term.resize(25, 80);
    term.feed(render(renderer, screen, {25, 80}));
    EXPECT_TRUE(shows_screen(term, screen, true) || shows_screen(term, screen, false));
    EXPECT_TRUE(term.cursor_visible());
  }
}

// A window larger than what is emulated is told of below the list.
TEST(RendererSize, ANoteGoesBelowTheListOnBlack) {
  VtermReplay term(30, 100);
  term.feed(scribble(30, 100));
  Renderer renderer(false);
  Screen screen = list_screen();
  renderer.set_note("velmo uses the top left 100x30 of this 3000x3000 window");
  term.feed(render(renderer, screen, {30, 100}));
  EXPECT_TRUE(shows_screen(term, screen, false));
  const std::string note = "velmo uses the top left 100x30 of this 3000x3000 window";
  // The list takes rows 2 to 26, so the note stands on row 27, directly below. It is 55 characters
  // long, with 22 blanks before it and the odd one among the 23 after it.
  EXPECT_EQ(term.row_text(2 + 25), std::string((100 - note.size()) / 2, ' ') + note +
                                       std::string(100 - note.size() - (100 - note.size()) / 2, ' '));
  for (int row : {0, 1, 28, 29})
    EXPECT_EQ(term.row_text(row).find_first_not_of(' '), std::string::npos) << row;
}

// 24 rows, the default of most terminal emulators: the screen's last row is
// left out where it is only the frame's lower edge, else its first row is;
// a change between the two redraws every row in its new place.
TEST(RendererSize, TwentyFourRowsLeaveOutTheLowerEdgeElseTheFirstRow) {
  for (TerminalSize size : {TerminalSize{24, 80}, TerminalSize{24, 100}}) {
    SCOPED_TRACE(size.columns);
    VtermReplay term(size.rows, size.columns);
    term.feed(scribble(size.rows, size.columns));
    Renderer renderer(false);
    Screen screen = list_screen();
    term.feed(render(renderer, screen, size));
    // Row 24 is nothing but the lower edge here, so rows 0 to 23 are shown and the cursor keeps
    // its row.
    EXPECT_TRUE(shows_rows(term, screen, 0, 24, false));
    EXPECT_TRUE(term.cursor_visible());
    EXPECT_EQ(term.cursor_row(), 5);

    // A box that reaches the last row.
    put_text(screen, "Printer offline", 24, 30, 0x4F);
    term.feed(render(renderer, screen, size));
    // Text in row 24 makes that row worth showing, so row 0 gives way and everything moves up by
    // one.
    EXPECT_TRUE(shows_rows(term, screen, 1, 24, false));
    EXPECT_EQ(term.cursor_row(), 4) << "the cursor moves with its row";

    // And the cursor on the row left out is hidden.
    move_cursor(screen, 0, 3);
    // Screen row 0 would now be one above the terminal's top, so there is no place to put the
    // cursor.
    term.feed(render(renderer, screen, size));
    EXPECT_FALSE(term.cursor_visible());

    // The choice is made afresh for each frame: with the plain edge back, row 0 returns and all
    // rows move down again.
    row_of_lower_edge(screen);
    move_cursor(screen, 5, 15);
    term.feed(render(renderer, screen, size));
    EXPECT_TRUE(shows_rows(term, screen, 0, 24, false));
    EXPECT_TRUE(term.cursor_visible());
  }
}

TEST(RendererSize, NoticeIsCentredOnAWideShortTerminal) {
  VtermReplay term(10, 120);
  Renderer renderer(false);
  Screen screen = list_screen();
  term.feed(render(renderer, screen, {10, 120}));
  const std::string notice = "velmo needs a terminal of at least 80x24 (this one is 120x10)";
  // The notice is 61 characters long, which leaves 29 blanks before it and 30 after it on 120
  // columns, on the middle row 10 / 2 = 5.
  EXPECT_EQ(term.row_text(5), std::string((120 - notice.size()) / 2, ' ') + notice +
                                  std::string(120 - notice.size() - (120 - notice.size()) / 2, ' '));
}

// ---------------------------------------------------------------- invalidate

TEST(RendererInvalidate, NextFrameIsCompleteOverWhateverTheTerminalShows) {
  VtermReplay term(31, 100);
  Renderer renderer(false);
  Screen screen = list_screen();
  term.feed(render(renderer, screen, {31, 100}));
  // Goes straight to the terminal, past the renderer, as another program's output would.
  term.feed(scribble(31, 100));

  EXPECT_EQ(render(renderer, screen, {31, 100}), "") << "the renderer cannot see the scribble";
  renderer.invalidate();
  term.feed(render(renderer, screen, {31, 100}));
  EXPECT_TRUE(shows_screen(term, screen, false));
  EXPECT_TRUE(outside_is_black(term, false));
  EXPECT_TRUE(term.cursor_visible());
  // The scribble also moved the terminal's cursor, so the complete frame has to place it again
  // even though the Screen's cursor never moved.
  EXPECT_EQ(term.cursor_row(), 3 + 5);
  EXPECT_EQ(term.cursor_column(), 10 + 15);
}

// ---------------------------------------------------------------- environment

TEST(TruecolorFromEnvironment, OnlyTheTwoDeclaredValues) {
  // A null pointer is what getenv() gives for an unset variable and has to count as no truecolor.
  // The match is exact, so the spelling "truecolour" does not qualify.
  const struct {
    const char* colorterm;
    bool truecolor;
  } cases[] = {{nullptr, false}, {"", false},           {"truecolor", true}, {"24bit", true},
               {"256color", false}, {"truecolour", false}, {"yes", false}};
  for (const auto& c : cases)
    EXPECT_EQ(truecolor_from_environment(c.colorterm), c.truecolor)
        << (c.colorterm ? c.colorterm : "(unset)");
}

}  // namespace
}  // namespace velmo
