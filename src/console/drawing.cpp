/*
 * Changes the Screen's cells and cursor fields in memory; what it draws reaches the user only when
 * a key source next presents the Screen. put_char writes at the logical cursor and moves it, while
 * the other cell routines take explicit positions and leave both cursors alone. Those positions
 * are checked by assert alone, so callers must pass ones on the screen.
 */
#include "console/drawing.h"

#include <algorithm>
#include <cassert>

namespace velmo {

namespace {

[[maybe_unused]] bool on_screen(int row, int column) {
  return row >= 0 && row < SCREEN_ROWS && column >= 0 && column < SCREEN_COLUMNS;
}

void write_cell(Cell& cell, std::uint8_t character, std::uint8_t attribute) {
  cell.character = character;
  if (attribute != 0) cell.attribute = attribute;
}

// The shift works in int, so the cast drops the bits above the byte: 0x17 gives 0x171, then 0x71.
std::uint8_t swap_nibbles(std::uint8_t value) {
  return static_cast<std::uint8_t>((value << 4) | (value >> 4));
}

}  // namespace

// The cell keeps its attribute. In the last column the cursor stays put, so further characters
// overwrite column 79. Copying the position to the hardware cursor also brings a hidden cursor
// back.
void put_char(Screen& screen, std::uint8_t character) {
  screen.at(screen.cursor_row, screen.cursor_column).character = character;
  if (screen.cursor_column + 1 < SCREEN_COLUMNS) ++screen.cursor_column;
  screen.hardware_row = screen.cursor_row;
  screen.hardware_column = screen.cursor_column;
}

void put_text(Screen& screen, const char* text, int row, int column, std::uint8_t attribute) {
  assert(on_screen(row, column));
  for (int c = column; c < SCREEN_COLUMNS && *text != '\0'; ++c, ++text)
    write_cell(screen.at(row, c), static_cast<std::uint8_t>(*text), attribute);
}

void fill_cells(Screen& screen, std::uint8_t character, int row, int column, int count,
                std::uint8_t attribute) {
  assert(on_screen(row, column));
  // A negative count draws nothing and a long one stops at the row's end: column 75 with count 10
  // ends at 80.
  int end = column + std::clamp(count, 0, SCREEN_COLUMNS - column);
  for (int c = column; c < end; ++c) write_cell(screen.at(row, c), character, attribute);
}

// Cells run on in reading order, so a count may cross into the next rows.
void invert_cells(Screen& screen, int row, int column, int count) {
  assert(count >= 1 && on_screen(row, column));
  int first = row * SCREEN_COLUMNS + column;
  int end = std::min<int>(first + count, static_cast<int>(screen.cells.size()));
  for (int k = first; k < end; ++k) {
    std::uint8_t old = screen.cells[k].attribute;
    // Only the colour bits trade places; intensity and blink stay, so 0x1F becomes 0x79 and a
    // second call restores 0x1F.
    screen.cells[k].attribute =
        static_cast<std::uint8_t>(swap_nibbles(old & 0x77) | (old & 0x88));
  }
}

void recolour_cells(Screen& screen, int row, int column, int count, std::uint8_t new_attribute,
                    std::uint8_t old_attribute) {
  assert(count >= 1 && on_screen(row, column));
  int first = row * SCREEN_COLUMNS + column;
  int end = std::min<int>(first + count, static_cast<int>(screen.cells.size()));
  for (int k = first; k < end; ++k) {
    std::uint8_t old = screen.cells[k].attribute;
    // Blink is left out of the comparison and kept from the cell. With old 0x07 and new 0x17, a
    // cell of 0x87 becomes 0x97, and one of 0x70 becomes 0x71.
    std::uint8_t value = ((old ^ old_attribute) & 0x7F) == 0 ? new_attribute
                                                              : swap_nibbles(new_attribute);
    screen.cells[k].attribute = static_cast<std::uint8_t>(value | (old & 0x80));
  }
}

void scroll_window(Screen& screen, ScrollDirection direction, int lines, int top, int left, int bottom,
                   int right, std::uint8_t attribute) {
  assert(on_screen(top, left) && on_screen(bottom, right) && top <= bottom && left <= right);
  int height = bottom - top + 1;
  if (lines <= 0 || lines >= height) lines = height;  // the BIOS blanks the whole window
  // Blank cells are assigned whole, so here an attribute of 0 is stored, not taken as "keep".
  const Cell blank{' ', attribute};
  auto copy_row = [&](int to, int from) {
    for (int c = left; c <= right; ++c) screen.at(to, c) = screen.at(from, c);
  };
  auto blank_row = [&](int r) {
    for (int c = left; c <= right; ++c) screen.at(r, c) = blank;
  };
  if (direction == SCROLL_UP) {
    // Copying starts at the edge the text moves towards, so each row is read before it is
    // overwritten. Rows 5 to 10 scrolled by 2 copy 7-10 onto 5-8, then blank 9 and 10.
    for (int r = top; r + lines <= bottom; ++r) copy_row(r, r + lines);
    for (int r = bottom - lines + 1; r <= bottom; ++r) blank_row(r);
  } else {
    for (int r = bottom; r - lines >= top; --r) copy_row(r, r - lines);
    for (int r = top; r < top + lines; ++r) blank_row(r);
  }
}

void move_cursor(Screen& screen, int row, int column) {
  // A position off the screen leaves both cursors where they were.
  if (row < 0 || row > 24 || column < 0 || column >= SCREEN_COLUMNS) return;
  screen.cursor_row = screen.hardware_row = row;
  screen.cursor_column = screen.hardware_column = column;
}

void get_cursor(const Screen& screen, int& row, int& column) {
  row = screen.cursor_row;
  column = screen.cursor_column;
}

void hide_cursor(Screen& screen) {
  // The logical cursor is untouched, so get_cursor still reports it.
  screen.hardware_row = SCREEN_ROWS;
  screen.hardware_column = 0;
}

void set_cursor_shape(Screen& screen, int insert_flag) {
  screen.cursor_shape = insert_flag != 0 ? CursorShape::Insert : CursorShape::Underline;
}

void beep(Screen& screen) { ++screen.pending_beeps; }

}  // namespace velmo
