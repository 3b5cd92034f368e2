// The 80x25 cell store that the editor and the commands draw on.
#pragma once

#include <array>
#include <cstdint>

namespace velmo {

inline constexpr int SCREEN_ROWS = 25;
inline constexpr int SCREEN_COLUMNS = 80;

// A code page 437 character and its attribute byte: bits 0-3 foreground,
// bits 4-6 background, bit 7 blink.
struct Cell {
  std::uint8_t character = ' ';
  std::uint8_t attribute = 0x07;
  friend bool operator==(const Cell&, const Cell&) = default;
};

enum class CursorShape : std::uint8_t { Underline, Insert };

struct Screen {
  std::array<Cell, SCREEN_ROWS * SCREEN_COLUMNS> cells{};

  // console_cursor_row/column: where put_char writes.
  int cursor_row = 0;
  int cursor_column = 0;
  // The visible cursor; hide_cursor parks it on row 25 (below the screen).
  int hardware_row = 0;
  int hardware_column = 0;
  CursorShape cursor_shape = CursorShape::Underline;

  int pending_beeps = 0;   // bells not yet sent to the terminal

  Cell& at(int row, int column) { return cells[row * SCREEN_COLUMNS + column]; }
  const Cell& at(int row, int column) const { return cells[row * SCREEN_COLUMNS + column]; }
  bool cursor_hidden() const { return hardware_row >= SCREEN_ROWS; }
};

}  // namespace velmo
