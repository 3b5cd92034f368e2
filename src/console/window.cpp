/*
 * Exchanges a screen rectangle with an image, so a second call with the same bounds puts back what
 * the first covered.
 */
#include "console/window.h"

#include <cassert>
#include <utility>

namespace velmo {

void swap_window(Screen& screen, std::span<std::uint8_t> image, int top, int left, int bottom,
                 int right) {
  assert(top >= 0 && bottom < SCREEN_ROWS && left >= 0 && right < SCREEN_COLUMNS);
  assert(bottom >= top && right >= left);
  const int n = (bottom - top + 1) * (right - left + 1);
  assert(image.size() >= static_cast<std::size_t>(2 * n));
  int k = 0;
  for (int row = top; row <= bottom; ++row) {
    for (int column = left; column <= right; ++column, ++k) {
      Cell& cell = screen.at(row, column);
      std::swap(cell.character, image[k]);
      // Attributes follow all n characters: in a 2 x 3 window the first cell uses bytes 0 and 6.
      std::swap(cell.attribute, image[n + k]);
    }
  }
}

}  // namespace velmo
