#include "host/dos/video_adapter.h"

#include <array>

#include "host/dos/dos_calls.h"

namespace velmo {

namespace {

constexpr std::uint16_t BIOS_DATA = 0x40;
constexpr std::uint16_t BIOS_MODE = 0x49;
constexpr std::uint16_t BIOS_COLUMNS = 0x4A;
constexpr std::uint16_t BIOS_PAGE_START = 0x4E;
constexpr std::uint16_t BIOS_CURSOR_SHAPE = 0x60;
constexpr std::uint16_t BIOS_ACTIVE_PAGE = 0x62;
constexpr std::uint16_t BIOS_CRTC_PORT = 0x63;
constexpr std::uint16_t BIOS_MODE_CONTROL = 0x65;
constexpr std::uint16_t BIOS_COLOUR_SELECT = 0x66;
constexpr std::uint16_t COLOUR_MEMORY = 0xB800;
constexpr std::uint8_t VIDEO_ENABLE = 0x08;  // in the mode control register of both adapters
constexpr std::uint8_t NOT_CHANGED = 0xFF;
constexpr int CRTC_REGISTERS = 16;

// The mode control register's value by BIOS mode 0-7.
constexpr std::array<std::uint8_t, 8> mode_control_values{0x2C, 0x28, 0x2D, 0x29, 0x2A, 0x2E, 0x1E, 0x29};

std::uint8_t peek_byte(std::uint16_t segment, std::uint16_t offset) {
  return static_cast<std::uint8_t>(far_peek(segment, offset));
}

void poke_byte(std::uint16_t segment, std::uint16_t offset, std::uint8_t value) {
  const std::uint16_t word = far_peek(segment, offset);
  far_poke(segment, offset, static_cast<std::uint16_t>((word & 0xFF00) | value));
}

std::uint8_t bios_byte(std::uint16_t offset) { return peek_byte(BIOS_DATA, offset); }
void set_bios_byte(std::uint16_t offset, std::uint8_t value) { poke_byte(BIOS_DATA, offset, value); }
std::uint16_t crtc_port() { return far_peek(BIOS_DATA, BIOS_CRTC_PORT); }

void out_byte(std::uint16_t port, std::uint8_t value) {
  asm volatile("outb %b0, %w1" : : "a"(value), "Nd"(port));
}

// The whole exchange happens with the display dark, so that it shows no snow.
void blank() { out_byte(crtc_port() + 4, bios_byte(BIOS_MODE_CONTROL) & 0x37); }
void unblank() { out_byte(crtc_port() + 4, bios_byte(BIOS_MODE_CONTROL) | VIDEO_ENABLE); }

// 0 and 4 become 3 (colour), 1, 5 and 6 become 2.
std::uint8_t text_mode_for(std::uint8_t mode) {
  if (mode == 6) return 2;
  return static_cast<std::uint8_t>((((mode - 4) ^ 1) | 2) & 3);
}

// Which of the four register sets of the video parameter table a mode uses.
int parameter_set(std::uint8_t mode) { return mode <= 1 ? 0 : mode <= 3 ? 1 : mode <= 6 ? 2 : 3; }

}  // namespace

bool VideoAdapter::reprogrammed() const { return kernel_.saved_graphics_mode != NOT_CHANGED; }

bool VideoAdapter::save_screen_state(std::uint8_t mode) {
  kernel_.saved_graphics_mode = NOT_CHANGED;
  if (mode != 0 && mode != 1 && (mode < 4 || mode > 6)) return false;
  blank();
  kernel_.saved_graphics_mode = mode;
  // The odd bytes of the first 4,096 are the text screen's attributes: kept,
  // and cleared so that the picture's bytes there show black on black.
  const std::uint16_t buffer = kernel_.graphics_save_offset;
  for (std::uint16_t i = 0; i < GRAPHICS_SAVE_BYTES; i += 2) {
    const std::uint16_t first = far_peek(COLOUR_MEMORY, static_cast<std::uint16_t>(2 * i));
    const std::uint16_t second = far_peek(COLOUR_MEMORY, static_cast<std::uint16_t>(2 * i + 2));
    far_poke(kernel_.graphics_save_segment, static_cast<std::uint16_t>(buffer + i),
             static_cast<std::uint16_t>((first >> 8) | (second & 0xFF00)));
    far_poke(COLOUR_MEMORY, static_cast<std::uint16_t>(2 * i), first & 0xFF);
    far_poke(COLOUR_MEMORY, static_cast<std::uint16_t>(2 * i + 2), second & 0xFF);
  }
  for (int i = 0; i < BIOS_VIDEO_AREA_BYTES; ++i)
    kernel_.saved_bios_video_area[i] = bios_byte(static_cast<std::uint16_t>(BIOS_MODE + i));
  far_poke(BIOS_DATA, BIOS_COLUMNS, 80);
  set_video_registers(text_mode_for(mode), true);
  // The reprogrammed adapter shows its text from the start of display memory,
  // whatever page was in force: the BIOS is told so too, for the cursor.
  far_poke(BIOS_DATA, BIOS_PAGE_START, 0);
  set_bios_byte(BIOS_ACTIVE_PAGE, 0);
  unblank();
  return true;
}

void VideoAdapter::restore_screen_state() {
  if (!reprogrammed()) return;
  blank();
  for (int i = 0; i < BIOS_VIDEO_AREA_BYTES; ++i)
    set_bios_byte(static_cast<std::uint16_t>(BIOS_MODE + i), kernel_.saved_bios_video_area[i]);
  const std::uint8_t mode = kernel_.saved_bios_video_area[0];
  set_video_registers(mode, false);
  const std::uint16_t buffer = kernel_.graphics_save_offset;
  for (std::uint16_t i = 0; i < GRAPHICS_SAVE_BYTES; i += 2) {
    const std::uint16_t saved = far_peek(kernel_.graphics_save_segment, static_cast<std::uint16_t>(buffer + i));
    const auto put = [](std::uint16_t offset, std::uint8_t odd) {
      const std::uint16_t word = far_peek(COLOUR_MEMORY, offset);
      far_poke(COLOUR_MEMORY, offset, static_cast<std::uint16_t>((word & 0xFF) | odd << 8));
    };
    put(static_cast<std::uint16_t>(2 * i), static_cast<std::uint8_t>(saved));
    put(static_cast<std::uint16_t>(2 * i + 2), static_cast<std::uint8_t>(saved >> 8));
  }
  kernel_.saved_graphics_mode = NOT_CHANGED;
  unblank();
}

// The registers for a mode without clearing display memory: the CRT
// controller from the video parameter table (interrupt vector 1Dh), the mode
// control and colour select registers from the pop-up's values on the way in
// and from the interrupted program's on the way out. The display stays dark.
void VideoAdapter::set_video_registers(std::uint8_t mode, bool entering) {
  set_bios_byte(BIOS_MODE, mode);
  const std::uint16_t base = crtc_port();
  out_byte(base + 4, mode == 7 ? 1 : 0);
  const std::uint16_t table_offset = far_peek(0, 0x1D * 4);
  const std::uint16_t table_segment = far_peek(0, 0x1D * 4 + 2);
  for (int i = 0; i < CRTC_REGISTERS; ++i) {
    out_byte(base, static_cast<std::uint8_t>(i));
    out_byte(base + 1, peek_byte(table_segment,
                                 static_cast<std::uint16_t>(table_offset + parameter_set(mode) * CRTC_REGISTERS + i)));
  }
  switch_cursor_shape(entering);
  const std::uint8_t control = entering ? mode_control_values[mode & 7] : bios_byte(BIOS_MODE_CONTROL);
  set_bios_byte(BIOS_MODE_CONTROL, control);
  out_byte(base + 4, control ^ VIDEO_ENABLE);
  if (entering) saved_colour_select_ = bios_byte(BIOS_COLOUR_SELECT);
  const std::uint8_t colour = entering ? 0x30 : saved_colour_select_;
  out_byte(base + 5, colour);
  set_bios_byte(BIOS_COLOUR_SELECT, colour);
}

// The adapter's underline on the way in; the interrupted program's shape on
// the way out, except 0067h, which stands for no shape of its own.
void VideoAdapter::switch_cursor_shape(bool entering) {
  const std::uint16_t underline = bios_byte(BIOS_MODE) == 7 ? 0x0B0C : 0x0607;
  if (entering) saved_cursor_shape_ = far_peek(BIOS_DATA, BIOS_CURSOR_SHAPE);
  std::uint16_t shape = entering ? underline : saved_cursor_shape_;
  if (shape == 0x0067) shape = underline;
  far_poke(BIOS_DATA, BIOS_CURSOR_SHAPE, shape);
  Registers r;
  r.ax = 0x0100;
  r.cx = shape;
  interrupt<0x10>(r);
}

}  // namespace velmo
