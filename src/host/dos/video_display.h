// The display as the pop-up finds and leaves it: the text page in video memory,
// the cursor and its shape, read at the pop-up's start and written back at its end.
#pragma once
#include <cstdint>

#include "console/screen.h"

namespace velmo {

class VideoDisplay {
 public:
  // Reads the mode, page and cursor from the BIOS and the page into screen.
  void capture(Screen& screen);
  // Shows screen: its changed cells, its cursor and shape, its bells.
  void show(Screen& screen);
  // Puts the interrupted program's cursor and shape back.
  void restore_cursor();

 private:
  std::uint16_t segment_ = 0xB800;
  std::uint16_t page_offset_ = 0;
  std::uint8_t page_ = 0;
  bool monochrome_ = false;
  std::uint16_t saved_cursor_ = 0;  // row, column
  std::uint16_t saved_shape_ = 0;   // start and end scan line
  int shown_row_ = -1, shown_column_ = -1;
  CursorShape shown_shape_ = CursorShape::Underline;
};

}  // namespace velmo
