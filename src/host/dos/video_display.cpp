/*
 * Moves a text page between video memory and a Screen, and drives the cursor and bell through BIOS
 * interrupt 10h. capture has to run first, since it settles the segment and page offset that show
 * writes to and keeps the cursor that restore puts back. show remembers the cursor position and
 * shape it last sent and passes on only differences. restore writes no cells itself.
 */
#include "host/dos/video_display.h"

#include "host/dos/dos_calls.h"

namespace velmo {

namespace {

void bios_video(Registers& r) { interrupt<0x10>(r); }

void set_cursor(std::uint8_t page, int row, int column) {
  Registers r;
  r.ax = 0x0200;
  r.bx = static_cast<std::uint16_t>(page << 8);
  r.dx = static_cast<std::uint16_t>(row << 8 | column);
  bios_video(r);
}

void set_shape(std::uint16_t lines) {
  Registers r;
  r.ax = 0x0100;
  r.cx = lines;
  bios_video(r);
}

// Scan lines of the two shapes, by adapter.
std::uint16_t shape_lines(CursorShape shape, bool monochrome) {
  if (monochrome) return shape == CursorShape::Insert ? 0x070D : 0x0C0D;
  return shape == CursorShape::Insert ? 0x0407 : 0x0607;
}

}  // namespace

void VideoDisplay::capture(Screen& screen) {
  Registers r;
  r.ax = 0x0F00;
  bios_video(r);
  const std::uint8_t mode = r.al();
  const std::uint8_t columns = r.ah();
  page_ = static_cast<std::uint8_t>(r.bx >> 8);
  monochrome_ = mode == 7;
  segment_ = monochrome_ ? 0xB000 : 0xB800;
  // A 40-column page takes 2,048 bytes and an 80-column one 4,096, so page 2 in 80 columns starts
  // at offset 8192.
  page_offset_ = static_cast<std::uint16_t>(page_ * (columns == 40 ? 2048 : 4096));
  r = {};
  r.ax = 0x0300;
  r.bx = static_cast<std::uint16_t>(page_ << 8);
  bios_video(r);
  saved_cursor_ = r.dx;
  saved_shape_ = r.cx;
  saved_page_ = page_;
  screen_saved_ = true;
  // The reprogrammed adapter shows its text from offset 0, so the page in force before is kept in
  // saved_page_ only.
  if (adapter_.save_screen_state(mode)) {
    page_ = 0;
    page_offset_ = 0;
  }
  for (int i = 0; i < SCREEN_ROWS * SCREEN_COLUMNS; ++i) {
    const std::uint16_t word = far_peek(segment_, static_cast<std::uint16_t>(page_offset_ + 2 * i));
    screen.cells[i] = Cell{static_cast<std::uint8_t>(word), static_cast<std::uint8_t>(word >> 8)};
  }
  // Row in the high byte, column in the low: 0x0510 is row 5, column 16.
  screen.cursor_row = screen.hardware_row = saved_cursor_ >> 8;
  screen.cursor_column = screen.hardware_column = saved_cursor_ & 0xFF;
  // No real position equals -1, so the first show places the cursor.
  shown_row_ = shown_column_ = -1;
}

void VideoDisplay::show(Screen& screen) {
  for (int i = 0; i < SCREEN_ROWS * SCREEN_COLUMNS; ++i) {
    const Cell c = screen.cells[i];
    const std::uint16_t offset = static_cast<std::uint16_t>(page_offset_ + 2 * i);
    const std::uint16_t word = static_cast<std::uint16_t>(c.attribute << 8 | c.character);
    if (far_peek(segment_, offset) != word) far_poke(segment_, offset, word);
  }
  if (screen.hardware_row != shown_row_ || screen.hardware_column != shown_column_) {
    set_cursor(page_, screen.hardware_row, screen.hardware_column);
    shown_row_ = screen.hardware_row;
    shown_column_ = screen.hardware_column;
  }
  if (screen.cursor_shape != shown_shape_) {
    set_shape(shape_lines(screen.cursor_shape, monochrome_));
    shown_shape_ = screen.cursor_shape;
  }
  // Teletype output of character 7 sounds the bell; counting down in screen itself keeps a later
  // show from repeating it.
  for (; screen.pending_beeps > 0; --screen.pending_beeps) {
    Registers r;
    r.ax = 0x0E07;
    r.bx = static_cast<std::uint16_t>(page_ << 8);
    bios_video(r);
  }
}

// Over a reprogrammed adapter the BIOS data saved with it holds the cursor,
// and its shape goes back with the registers.
void VideoDisplay::restore() {
  if (!screen_saved_) return;
  // A second restore without a new capture then does nothing.
  screen_saved_ = false;
  page_ = saved_page_;
  if (adapter_.reprogrammed()) {
    adapter_.restore_screen_state();
  } else {
    set_cursor(page_, saved_cursor_ >> 8, saved_cursor_ & 0xFF);
    set_shape(saved_shape_);
  }
  shown_shape_ = CursorShape::Underline;
}

}  // namespace velmo
