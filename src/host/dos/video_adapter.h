// The colour adapter reprogrammed by hand from a graphics or 40-column screen
// into the 80x25 text that the pop-up draws, and back, without a BIOS mode
// set: the picture in display memory survives, and the bytes of it that the
// text screen uses as attributes wait in the graphics save buffer.
#pragma once
#include <cstdint>

#include "host/dos/kernel_data.h"

namespace velmo {

class VideoAdapter {
 public:
  explicit VideoAdapter(SignatureArea& kernel) : kernel_(kernel) {}

  // At the pop-up's first window, over a screen in this BIOS mode: the colour
  // adapter's 40-column text (0, 1) and graphics (4, 5, 6) modes are saved,
  // the picture's odd bytes with them, and 80x25 text is shown from the
  // start of display memory; every other mode is left as it is. True when
  // the adapter was reprogrammed.
  bool save_screen_state(std::uint8_t mode);
  bool reprogrammed() const;
  // At the pop-up's end, once the even bytes are back: the adapter's state,
  // its cursor shape and the odd bytes. Only when it was reprogrammed.
  void restore_screen_state();

 private:
  void set_video_registers(std::uint8_t mode, bool entering);
  void switch_cursor_shape(bool entering);

  SignatureArea& kernel_;  // saved_graphics_mode, the BIOS video data, the buffer
  std::uint16_t saved_cursor_shape_ = 0;
  std::uint8_t saved_colour_select_ = 0;
};

}  // namespace velmo
