// The display as the pop-up finds and leaves it: the text page in video memory,
// the cursor and its shape, read at the pop-up's start and written back at its end.
#pragma once
#include <cstdint>

#include "console/screen.h"
#include "host/dos/video_adapter.h"

namespace velmo {

class VideoDisplay {
 public:
  explicit VideoDisplay(SignatureArea& kernel) : adapter_(kernel) {}

  // Reads the mode, page and cursor from the BIOS, puts a graphics or
  // 40-column screen into 80x25 text, and reads the page into screen.
  void capture(Screen& screen);
  // Shows screen: its changed cells, its cursor and shape, its bells.
  void show(Screen& screen);
  // Puts the interrupted program's cursor and shape back, and its adapter
  // state when the pop-up changed it; screen has been shown by then.
  void restore();

 private:
  VideoAdapter adapter_;
  std::uint16_t segment_ = 0xB800;
  std::uint16_t page_offset_ = 0;
  std::uint8_t page_ = 0;
  bool monochrome_ = false;
  bool screen_saved_ = false;     // captured in this pop-up
  std::uint8_t saved_page_ = 0;   // the interrupted program's page
  std::uint16_t saved_cursor_ = 0;  // row, column
  std::uint16_t saved_shape_ = 0;   // start and end scan line
  int shown_row_ = -1, shown_column_ = -1;
  CursorShape shown_shape_ = CursorShape::Underline;
};

}  // namespace velmo
