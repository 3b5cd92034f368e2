// Cell drawing and cursor operations on a Screen.
#pragma once

#include <cstdint>

#include "console/screen.h"

namespace velmo {

// An attribute of 0 keeps each cell's attribute. Texts are zero-terminated CP437.
void put_char(Screen& screen, std::uint8_t character);
void put_text(Screen& screen, const char* text, int row, int column, std::uint8_t attribute);
void fill_cells(Screen& screen, std::uint8_t character, int row, int column, int count,
                std::uint8_t attribute);
void invert_cells(Screen& screen, int row, int column, int count);
void recolour_cells(Screen& screen, int row, int column, int count, std::uint8_t new_attribute,
                    std::uint8_t old_attribute);

enum ScrollDirection { SCROLL_UP = 0, SCROLL_DOWN = 1 };
// lines 0 blanks the whole rectangle.
void scroll_window(Screen& screen, ScrollDirection direction, int lines, int top, int left, int bottom,
                   int right, std::uint8_t attribute);

void move_cursor(Screen& screen, int row, int column);
void get_cursor(const Screen& screen, int& row, int& column);
void hide_cursor(Screen& screen);
void set_cursor_shape(Screen& screen, int insert_flag);
void beep(Screen& screen);

}  // namespace velmo
