// Windows exchanged with the screen: the image holds the window to show and,
// after the exchange, what it covers.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "console/screen.h"

namespace velmo {

// H x W characters row by row, then H x W attributes in the same order.
template <int H, int W>
struct WindowImage {
  static constexpr int rows = H;
  static constexpr int columns = W;
  std::array<std::uint8_t, 2 * H * W> bytes{};

  std::uint8_t& character(int row, int column) { return bytes[row * W + column]; }
  std::uint8_t& attribute(int row, int column) { return bytes[H * W + row * W + column]; }
  std::uint8_t character(int row, int column) const { return bytes[row * W + column]; }
  std::uint8_t attribute(int row, int column) const { return bytes[H * W + row * W + column]; }
  void set_all_attributes(std::uint8_t value) {
    for (int k = 0; k < H * W; ++k) bytes[H * W + k] = value;
  }
};

// Bounds inclusive; the image must hold 2 x H x W bytes.
void swap_window(Screen& screen, std::span<std::uint8_t> image, int top, int left, int bottom,
                 int right);

template <int H, int W>
void swap_window(Screen& screen, WindowImage<H, W>& image, int top, int left) {
  swap_window(screen, image.bytes, top, left, top + H - 1, left + W - 1);
}

}  // namespace velmo
