/*
 * Runs the drawing operations on an in-memory screen and compares the resulting cells, cursor and
 * bell count with what is expected. Many tests start from patterned(), apply one operation and
 * compare the whole screen with a fresh pattern, so a missing write and a stray one both show. The
 * screen holds two cursor positions: cursor_row and cursor_column, where put_char writes and which
 * get_cursor returns, and hardware_row and hardware_column, where the visible cursor stands.
 * move_cursor and put_char set both, while hide_cursor changes only the visible one.
 */
#include "console/drawing.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace velmo {
namespace {

// ---------------------------------------------------------------- fixture

// Characters 21h-7Ah and non-zero attributes that vary from cell to cell, so a stray
// write anywhere shows; the tests write characters outside that range.
Screen patterned() {
  // The periods 90 and 251 have no common factor, so a pair of character and attribute would
  // repeat only after 22590 cells. No two of the 2000 cells are equal, and a cell copied from the
  // wrong place is noticed.
  Screen screen;
  for (int k = 0; k < SCREEN_ROWS * SCREEN_COLUMNS; ++k)
    screen.cells[k] = Cell{static_cast<std::uint8_t>('!' + k % 90),
                           static_cast<std::uint8_t>(1 + k % 251)};
  return screen;
}

std::string where(int k) {
  return "row " + std::to_string(k / SCREEN_COLUMNS) + " column " + std::to_string(k % SCREEN_COLUMNS);
}

// Cells in [first, end) (reading order) must differ from the pattern in their character;
// every other cell must be untouched.
void expect_written_exactly(const Screen& screen, int first, int end) {
  // Rebuilding the pattern gives the state before the operation, so callers need not keep a copy.
  // They must have started from patterned() themselves.
  const Screen before = patterned();
  for (int k = 0; k < SCREEN_ROWS * SCREEN_COLUMNS; ++k) {
    // The range is half open, so first equal to end means that nothing may have changed. Inside it
    // only the characters are compared; attributes need a check of their own.
    bool inside = k >= first && k < end;
    if (inside)
      EXPECT_NE(screen.cells[k].character, before.cells[k].character) << where(k);
    else
      EXPECT_EQ(screen.cells[k], before.cells[k]) << where(k);
  }
}

int index_of(int row, int column) { return row * SCREEN_COLUMNS + column; }

// ---------------------------------------------------------------- put_text, fill_cells

enum class Writer { Text, Fill };

struct AttributeCase {
  Writer writer;
  std::uint8_t under;      // the cell's attribute before
  std::uint8_t argument;   // attribute passed
  std::uint8_t expected;
};

TEST(DrawingAttribute, ZeroKeepsEachCellsAttributeAnyOtherIsWritten) {
  // The argument 0 cannot be used to write attribute 00h, because it means "keep". 80h is there to
  // show that only a value of zero as a whole counts as that, not one whose low bits are zero.
  const AttributeCase cases[] = {
      {Writer::Text, 0x70, 0x00, 0x70},  // over highlighted cells
      {Writer::Text, 0x07, 0x00, 0x07},
      {Writer::Text, 0xF1, 0x00, 0xF1},  // blink bit kept too
      {Writer::Text, 0x70, 0x1E, 0x1E},
      {Writer::Text, 0x07, 0x80, 0x80},
      {Writer::Fill, 0x70, 0x00, 0x70},
      {Writer::Fill, 0x07, 0x00, 0x07},
      {Writer::Fill, 0x70, 0x17, 0x17},
  };
  for (const AttributeCase& c : cases) {
    Screen screen;
    // The dots mark the three target cells, so the test can tell that characters were written even
    // where the attribute is meant to stay the same.
    for (int column = 10; column < 13; ++column) screen.at(4, column) = Cell{'.', c.under};
    if (c.writer == Writer::Text)
      put_text(screen, "xyz", 4, 10, c.argument);
    else
      fill_cells(screen, 'x', 4, 10, 3, c.argument);
    SCOPED_TRACE(::testing::Message() << (c.writer == Writer::Text ? "put_text" : "fill_cells")
                                      << " under " << std::hex << int(c.under) << " argument "
                                      << int(c.argument));
    for (int column = 10; column < 13; ++column) {
      EXPECT_EQ(screen.at(4, column).attribute, c.expected) << "column " << column;
      EXPECT_NE(screen.at(4, column).character, '.') << "column " << column;
    }
    // Column 13 was never prepared and still has the blank with 07h that a new Screen holds, so
    // writing one cell too many shows here.
    EXPECT_EQ(screen.at(4, 13), (Cell{' ', 0x07})) << "one past the end";
  }
}

// High codes: the pattern never holds them.
constexpr const char* LONG = "\xB0\xB1\xB2\xB3\xB4\xB5\xB6\xB7\xB8\xB9";
// Five cells are left in a row from column 75: LONG is cut, FIVE just fits and FOUR ends one cell
// early. TWO is one too long for the single cell at column 79.
constexpr const char* FIVE = "\xB0\xB1\xB2\xB3\xB4";
constexpr const char* FOUR = "\xB0\xB1\xB2\xB3";
constexpr const char* TWO = "\xB0\xB1";

// One row describes a call of either writer; the field the other one needs is left at 0 or "". The
// expected number of cells is the smaller of the length and 80 - column: a count of 100 at column
// 60 writes 20.
struct ClipCase {
  Writer writer;
  int row, column;
  int count;         // fill_cells count
  const char* text;  // put_text text
  int written;       // cells written from (row, column)
};

TEST(DrawingClip, WritesNeverLeaveTheStartingRow) {
  // With INT_MAX, a limit worked out as column + count would overflow, so the count has to be
  // compared with the room left in the row.
  const ClipCase cases[] = {
      {Writer::Fill, 3, 60, 100, "", 20},
      {Writer::Fill, 3, 60, 20, "", 20},
      {Writer::Fill, 3, 60, 21, "", 20},
      {Writer::Fill, 3, 60, 19, "", 19},
      {Writer::Fill, 3, 60, 0, "", 0},
      {Writer::Fill, 3, 79, 1, "", 1},
      {Writer::Fill, 3, 79, 2, "", 1},
      {Writer::Fill, 3, 0, 80, "", 80},
      {Writer::Fill, 3, 0, 81, "", 80},
      {Writer::Fill, 3, 60, INT_MAX, "", 20},
      {Writer::Fill, 24, 60, 100, "", 20},  // the last row: nothing past the screen
      {Writer::Text, 3, 75, 0, LONG, 5},
      {Writer::Text, 3, 75, 0, FIVE, 5},
      {Writer::Text, 3, 75, 0, FOUR, 4},
      {Writer::Text, 3, 79, 0, TWO, 1},
      {Writer::Text, 3, 0, 0, "", 0},
      {Writer::Text, 24, 75, 0, LONG, 5},
  };
  for (const ClipCase& c : cases) {
    Screen screen = patterned();
    // Both cursor positions are set directly to a place away from the writes, to show that
    // put_text and fill_cells neither use nor move them.
    screen.cursor_row = 2, screen.cursor_column = 9;
    screen.hardware_row = 2, screen.hardware_column = 9;
    if (c.writer == Writer::Text)
      put_text(screen, c.text, c.row, c.column, 0);
    else
      fill_cells(screen, 0xDB, c.row, c.column, c.count, 0);
    SCOPED_TRACE(::testing::Message() << (c.writer == Writer::Text ? "put_text" : "fill_cells")
                                      << " row " << c.row << " column " << c.column << " count "
                                      << c.count << " text length " << std::string(c.text).size());
    int first = index_of(c.row, c.column);
    expect_written_exactly(screen, first, first + c.written);
    EXPECT_EQ(screen.cursor_row, 2);
    EXPECT_EQ(screen.cursor_column, 9);
    EXPECT_EQ(screen.hardware_row, 2);
    EXPECT_EQ(screen.hardware_column, 9);
  }
}

TEST(DrawingText, WritesTheBytesAsGivenIncludingHighCodes) {
  Screen screen;
  // The space is drawn like any other character. It also ends the escape \xBB, which would
  // otherwise take in the a as a further hex digit.
  put_text(screen, "\xC9\xCD\xBB a", 0, 0, 0x1F);
  const std::uint8_t expected[] = {0xC9, 0xCD, 0xBB, ' ', 'a'};
  for (int column = 0; column < 5; ++column)
    EXPECT_EQ(screen.at(0, column), (Cell{expected[column], 0x1F})) << "column " << column;
}

// ---------------------------------------------------------------- put_char

TEST(DrawingPutChar, AdvancesButNeverPastTheLastColumn) {
  struct Case {
    int column;
    int after;
  };
  const Case cases[] = {{0, 1}, {40, 41}, {78, 79}, {79, 79}};
  for (const Case& c : cases) {
    Screen screen = patterned();
    move_cursor(screen, 6, c.column);
    // put_char takes no attribute, so the cell must keep the one it had; it is read here before
    // the call.
    const std::uint8_t attribute = screen.at(6, c.column).attribute;
    put_char(screen, '~');
    SCOPED_TRACE(::testing::Message() << "column " << c.column);
    EXPECT_EQ(screen.at(6, c.column), (Cell{'~', attribute}));
    EXPECT_EQ(screen.cursor_row, 6);
    EXPECT_EQ(screen.cursor_column, c.after);
    EXPECT_EQ(screen.hardware_row, 6);
    EXPECT_EQ(screen.hardware_column, c.after);
    expect_written_exactly(screen, index_of(6, c.column), index_of(6, c.column) + 1);
  }
}

TEST(DrawingPutChar, RepeatedAtTheLastColumnOverwritesTheSameCell) {
  Screen screen = patterned();
  move_cursor(screen, 24, 78);
  // x goes to column 78 and moves the cursor to 79, y is written there without moving it, and z
  // replaces y.
  for (char c : std::string("xyz")) put_char(screen, static_cast<std::uint8_t>(c));
  EXPECT_EQ(screen.at(24, 78).character, 'x');
  EXPECT_EQ(screen.at(24, 79).character, 'z');
  EXPECT_EQ(screen.cursor_column, 79);
  // x and z lie within the pattern's own range of characters, but the pattern has '3' and '4' in
  // these two cells, so the writes still show as differences.
  expect_written_exactly(screen, index_of(24, 78), index_of(24, 80));
}

TEST(DrawingPutChar, WritesAtTheConsoleCursorAndShowsItAgainAfterHide) {
  Screen screen;
  move_cursor(screen, 3, 7);
  // Hiding leaves the console position at 3,7, so put_char still writes there. Its advance then
  // sets the visible cursor to 3,8, which brings it back on the screen.
  hide_cursor(screen);
  put_char(screen, 'q');
  EXPECT_EQ(screen.at(3, 7).character, 'q');
  EXPECT_FALSE(screen.cursor_hidden());
  EXPECT_EQ(screen.hardware_row, 3);
  EXPECT_EQ(screen.hardware_column, 8);
}

// ---------------------------------------------------------------- invert_cells

TEST(DrawingInvert, SwapsForegroundAndBackgroundKeepingIntensityAndBlink) {
  struct Case {
    std::uint8_t before, after;
  };
  // Bits 0-2 trade places with bits 4-6, while bit 3 (intensity) and bit 7 (blink) stay. 1Eh is
  // background 1 and foreground 6 with intensity, and becomes background 6 and foreground 1 with
  // intensity, 69h. 4Ch has 4 on both sides and does not change.
  const Case cases[] = {
      {0x17, 0x71}, {0x70, 0x07}, {0x8F, 0xF8}, {0x07, 0x70}, {0x1E, 0x69},
      {0x00, 0x00}, {0x88, 0x88}, {0xFF, 0xFF}, {0x4C, 0x4C}, {0xB9, 0x9B},
  };
  for (const Case& c : cases) {
    Screen screen;
    screen.at(0, 0) = Cell{'a', c.before};
    invert_cells(screen, 0, 0, 1);
    EXPECT_EQ(screen.at(0, 0), (Cell{'a', c.after})) << std::hex << int(c.before);
  }
}

TEST(DrawingInvert, TwiceGivesBackEveryAttribute) {
  Screen screen;
  // Each of the 256 attribute values gets its own cell, from row 0 into row 3, so the call also
  // has to run across row ends.
  for (int k = 0; k < 256; ++k) screen.cells[k].attribute = static_cast<std::uint8_t>(k);
  invert_cells(screen, 0, 0, 256);
  for (int k = 0; k < 256; ++k)
    EXPECT_EQ(screen.cells[k].attribute & 0x88, k & 0x88) << "attribute " << k;
  invert_cells(screen, 0, 0, 256);
  for (int k = 0; k < 256; ++k) EXPECT_EQ(screen.cells[k].attribute, k) << "attribute " << k;
}

// invert_cells and recolour_cells run on in reading order; only attributes change.
struct SpanCase {
  int row, column, count;
};
// Each span ends on the screen, the last two exactly at its final cell.
constexpr SpanCase spans[] = {
    {3, 78, 4},    // across the end of row 3 into row 4
    {3, 10, 1},
    {3, 0, 80},    // exactly one row
    {0, 0, 160},   // two rows
    {24, 79, 1},   // the last cell
    {24, 70, 10},
};

// The operation is passed as a callable with the four common arguments, so that recolour_cells can
// have its two attributes filled in by a lambda.
template <typename Operation>
void expect_attributes_changed_exactly(Operation operation, const char* name) {
  for (const SpanCase& c : spans) {
    Screen screen = patterned();
    operation(screen, c.row, c.column, c.count);
    const Screen before = patterned();
    int first = index_of(c.row, c.column);
    SCOPED_TRACE(::testing::Message() << name << " row " << c.row << " column " << c.column
                                      << " count " << c.count);
    for (int k = 0; k < SCREEN_ROWS * SCREEN_COLUMNS; ++k) {
      EXPECT_EQ(screen.cells[k].character, before.cells[k].character) << where(k);
      bool inside = k >= first && k < first + c.count;
      // Attributes inside the span are not compared, since some may rightly stay as they are: 11h
      // with its colours swapped is 11h again. The callers check the new values on screens of
      // their own.
      if (!inside) {
        EXPECT_EQ(screen.cells[k].attribute, before.cells[k].attribute) << where(k);
      }
    }
  }
}

TEST(DrawingInvert, CountSpansCellsInReadingOrder) {
  for (const SpanCase& c : spans) {
    Screen screen;
    // With 17h everywhere each inverted cell must read 71h, which the varied pattern could not
    // promise.
    for (Cell& cell : screen.cells) cell.attribute = 0x17;
    invert_cells(screen, c.row, c.column, c.count);
    // Row 3, column 78 is cell 318, so a count of 4 covers cells 318 to 321: the last two of row 3
    // and the first two of row 4.
    int first = index_of(c.row, c.column);
    for (int k = 0; k < SCREEN_ROWS * SCREEN_COLUMNS; ++k) {
      bool inside = k >= first && k < first + c.count;
      EXPECT_EQ(screen.cells[k].attribute, inside ? 0x71 : 0x17)
          << where(k) << " after row " << c.row << " column " << c.column << " count " << c.count;
    }
  }
  expect_attributes_changed_exactly(
      [](Screen& s, int row, int column, int count) { invert_cells(s, row, column, count); },
      "invert_cells");
}

// ---------------------------------------------------------------- recolour_cells

TEST(DrawingRecolour, MatchingCellsTakeTheNewAttributeOthersItsMirrorBlinkKept) {
  struct Case {
    std::uint8_t new_attribute, old_attribute, before, after;
  };
  // The cell and the old attribute are compared without bit 7. A match gives the new attribute,
  // anything else its mirror, and the cell's own blink bit is then added: F0h does not match 07h,
  // so 17h is mirrored to 71h and becomes F1h. The mirror swaps whole halves of the byte, so 1Eh
  // gives E1h, with the intensity bit landing in bit 7, and not the 69h that invert_cells makes of
  // it.
  const Case cases[] = {
      {0x17, 0x07, 0x07, 0x17},
      {0x17, 0x07, 0x87, 0x97},  // blinking normal text stays blinking
      {0x17, 0x07, 0x70, 0x71},
      {0x17, 0x07, 0xF0, 0xF1},
      {0x17, 0x07, 0x0F, 0x71},  // intensity differs: not a match
      {0x17, 0x07, 0x17, 0x71},
      {0x17, 0x87, 0x07, 0x17},  // bit 7 of the old attribute plays no part
      {0x9E, 0x07, 0x07, 0x9E},  // a blink bit in the new attribute is written
      {0x9E, 0x07, 0x70, 0xE9},
      {0x1E, 0x70, 0x70, 0x1E},
      {0x1E, 0x70, 0x07, 0xE1},
  };
  for (const Case& c : cases) {
    Screen screen;
    screen.at(9, 40) = Cell{'r', c.before};
    recolour_cells(screen, 9, 40, 1, c.new_attribute, c.old_attribute);
    EXPECT_EQ(screen.at(9, 40), (Cell{'r', c.after}))
        << std::hex << "new " << int(c.new_attribute) << " old " << int(c.old_attribute)
        << " cell " << int(c.before);
  }
}

TEST(DrawingRecolour, CountSpansCellsInReadingOrder) {
  Screen screen;
  // Alternating attributes make one call take both paths, matching and mirrored, from cell to
  // cell.
  for (int column = 0; column < SCREEN_COLUMNS; ++column)
    screen.at(5, column).attribute = column % 2 == 0 ? 0x07 : 0x70;
  recolour_cells(screen, 5, 0, SCREEN_COLUMNS, 0x1E, 0x07);
  for (int column = 0; column < SCREEN_COLUMNS; ++column)
    EXPECT_EQ(screen.at(5, column).attribute, column % 2 == 0 ? 0x1E : 0xE1) << "column " << column;
  // The cells just before and after the row hold 07h, the attribute being replaced, so they would
  // turn to 1Eh if the span were one too long on either side.
  EXPECT_EQ(screen.at(4, 79).attribute, 0x07);
  EXPECT_EQ(screen.at(6, 0).attribute, 0x07);
  expect_attributes_changed_exactly(
      [](Screen& s, int row, int column, int count) {
        recolour_cells(s, row, column, count, 0x1E, 0x07);
      },
      "recolour_cells");
}

// ---------------------------------------------------------------- scroll_window

// Rows 5-9 of columns 10-19 carry the letters A-E, each row its own attribute; the
// expected text names what each of those rows shows afterwards (' ' = blank).
TEST(DrawingScroll, MovesLinesInsideTheRectangleAndBlanksTheFreedOnes) {
  struct Case {
    ScrollDirection direction;
    int lines;
    const char* rows;
  };
  // Scrolling up by 2 puts row 7's C on row 5 and leaves rows 8 and 9 blank. A count of 0 blanks
  // the whole rectangle, and so does a count equal to or above its height of 5.
  const Case cases[] = {
      {SCROLL_UP, 1, "BCDE "},   {SCROLL_DOWN, 1, " ABCD"}, {SCROLL_UP, 2, "CDE  "},
      {SCROLL_DOWN, 4, "    A"}, {SCROLL_UP, 4, "E    "},   {SCROLL_UP, 0, "     "},
      {SCROLL_DOWN, 0, "     "}, {SCROLL_UP, 5, "     "},    {SCROLL_DOWN, 5, "     "},
      {SCROLL_UP, 7, "     "},   {SCROLL_DOWN, 9, "     "},
  };
  constexpr int top = 5, left = 10, bottom = 9, right = 19;
  constexpr std::uint8_t fill = 0x1F;
  // Each letter has its own attribute, 20h for A to 24h for E, which shows that attributes move
  // along with the characters. None of them equals the fill 1Fh.
  auto row_attribute = [](char letter) { return static_cast<std::uint8_t>(0x20 + letter - 'A'); };
  for (const Case& c : cases) {
    Screen screen = patterned();
    for (int row = top; row <= bottom; ++row)
      for (int column = left; column <= right; ++column) {
        char letter = static_cast<char>('A' + row - top);
        screen.at(row, column) = Cell{static_cast<std::uint8_t>(letter), row_attribute(letter)};
      }
    // The copy is taken after the letters are laid down, while the cells around the rectangle
    // still hold the pattern. The parts of rows 5-9 to its left and right must not move with it.
    const Screen before = screen;
    scroll_window(screen, c.direction, c.lines, top, left, bottom, right, fill);
    SCOPED_TRACE(::testing::Message() << (c.direction == SCROLL_UP ? "up " : "down ") << c.lines);
    for (int row = 0; row < SCREEN_ROWS; ++row)
      for (int column = 0; column < SCREEN_COLUMNS; ++column) {
        bool inside = row >= top && row <= bottom && column >= left && column <= right;
        if (!inside) {
          EXPECT_EQ(screen.at(row, column), before.at(row, column)) << where(index_of(row, column));
          continue;
        }
        char letter = c.rows[row - top];
        Cell expected = letter == ' ' ? Cell{' ', fill}
                                      : Cell{static_cast<std::uint8_t>(letter), row_attribute(letter)};
        EXPECT_EQ(screen.at(row, column), expected) << where(index_of(row, column));
      }
  }
}

TEST(DrawingScroll, WholeScreenUpReachesTheLastRowAndColumn) {
  Screen screen = patterned();
  const Screen before = screen;
  // The corners are inclusive, so 24 and 79 name the last row and column, and the old row 24 must
  // arrive complete on row 23.
  scroll_window(screen, SCROLL_UP, 1, 0, 0, 24, 79, 0x07);
  for (int column = 0; column < SCREEN_COLUMNS; ++column) {
    EXPECT_EQ(screen.at(0, column), before.at(1, column));
    EXPECT_EQ(screen.at(23, column), before.at(24, column));
    EXPECT_EQ(screen.at(24, column), (Cell{' ', 0x07}));
  }
}

TEST(DrawingScroll, OneRowHighRectangleIsBlanked) {
  Screen screen = patterned();
  const Screen before = screen;
  // The rectangle is one row high, so moving by one line leaves nothing to copy and only the
  // blanking remains.
  scroll_window(screen, SCROLL_DOWN, 1, 21, 13, 21, 66, 0x70);
  for (int column = 0; column < SCREEN_COLUMNS; ++column) {
    bool inside = column >= 13 && column <= 66;
    EXPECT_EQ(screen.at(21, column), (inside ? Cell{' ', 0x70} : before.at(21, column)))
        << "column " << column;
  }
}

// ---------------------------------------------------------------- cursor

TEST(DrawingCursor, MoveIgnoresPositionsOffTheScreen) {
  struct Case {
    int row, column;
    bool moves;
  };
  // A bad position is ignored as a whole, not clamped: 0,80 has a valid row, yet the cursor keeps
  // row 12 as well as column 34.
  const Case cases[] = {
      {0, 0, true},    {24, 79, true},  {24, 0, true},  {0, 79, true},
      {25, 0, false},  {0, 80, false},  {25, 80, false}, {-1, 0, false},
      {0, -1, false},  {255, 0, false},
  };
  for (const Case& c : cases) {
    Screen screen;
    move_cursor(screen, 12, 34);
    move_cursor(screen, c.row, c.column);
    // Starting at -1, a position off the screen, shows that get_cursor fills in both values.
    int row = -1, column = -1;
    get_cursor(screen, row, column);
    int expected_row = c.moves ? c.row : 12, expected_column = c.moves ? c.column : 34;
    SCOPED_TRACE(::testing::Message() << "to " << c.row << "," << c.column);
    EXPECT_EQ(row, expected_row);
    EXPECT_EQ(column, expected_column);
    EXPECT_EQ(screen.hardware_row, expected_row);
    EXPECT_EQ(screen.hardware_column, expected_column);
  }
}

TEST(DrawingCursor, HideParksTheVisibleCursorBelowTheScreenOnly) {
  Screen screen;
  move_cursor(screen, 8, 60);
  hide_cursor(screen);
  EXPECT_TRUE(screen.cursor_hidden());
  EXPECT_EQ(screen.hardware_row, 25);
  EXPECT_EQ(screen.hardware_column, 0);
  int row = -1, column = -1;
  get_cursor(screen, row, column);
  EXPECT_EQ(row, 8);
  EXPECT_EQ(column, 60);

  // This asks for the very place where the hidden cursor is parked, and is refused like any other
  // position off the screen. The console position stays at row 8 until the next valid move, which
  // also shows the cursor again.
  move_cursor(screen, 25, 0);  // only hide_cursor may put it there
  EXPECT_EQ(screen.cursor_row, 8);
  move_cursor(screen, 2, 3);
  EXPECT_FALSE(screen.cursor_hidden());
  EXPECT_EQ(screen.hardware_row, 2);
  EXPECT_EQ(screen.hardware_column, 3);
}

TEST(DrawingCursor, ShapeFollowsTheInsertFlag) {
  struct Case {
    int flag;
    CursorShape shape;
  };
  // 100h has a zero low byte, so the flag has to be tested as a whole int and not cut to a byte.
  const Case cases[] = {{0, CursorShape::Underline},
                        {1, CursorShape::Insert},
                        {0xFF, CursorShape::Insert},
                        {0x100, CursorShape::Insert},
                        {-1, CursorShape::Insert}};
  for (const Case& c : cases) {
    Screen screen;
    // The screen starts with the opposite shape, so a call that did nothing would fail in each
    // case.
    screen.cursor_shape = c.shape == CursorShape::Insert ? CursorShape::Underline : CursorShape::Insert;
    set_cursor_shape(screen, c.flag);
    EXPECT_EQ(screen.cursor_shape, c.shape) << "flag " << c.flag;
  }
}

TEST(DrawingBeep, EachCallIsOneBellAndTouchesNothingElse) {
  Screen screen = patterned();
  move_cursor(screen, 4, 4);
  beep(screen);
  beep(screen);
  beep(screen);
  EXPECT_EQ(screen.pending_beeps, 3);
  EXPECT_EQ(screen.cursor_row, 4);
  EXPECT_EQ(screen.hardware_column, 4);
  // The empty range requires that all cells still match the pattern.
  expect_written_exactly(screen, 0, 0);
}

}  // namespace
}  // namespace velmo
