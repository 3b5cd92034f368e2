// Writes one row of a window image from its left edge, piece by piece, so that a
// fixed screen can be set down as its rows are read: a corner, a run of rules, a text.
#pragma once

#include <cassert>
#include <cstdint>

#include "console/window.h"

namespace velmo {

template <int H, int W>
class ImageRow {
 public:
  ImageRow(WindowImage<H, W>& image, int row) : image_(image), row_(row) {}
  // A row must come out exactly as wide as the image.
  ~ImageRow() { assert(column_ == W); }

  ImageRow& put(char character, int count = 1) {
    for (int k = 0; k < count; ++k) next() = static_cast<std::uint8_t>(character);
    return *this;
  }
  ImageRow& text(const char* characters) {
    for (; *characters != '\0'; ++characters) next() = static_cast<std::uint8_t>(*characters);
    return *this;
  }
  // Blanks up to, not including, the given column.
  ImageRow& blanks_to(int column) { return put(' ', column - column_); }

 private:
  std::uint8_t& next() {
    assert(column_ < W);
    return image_.character(row_, column_++);
  }

  WindowImage<H, W>& image_;
  int row_;
  int column_ = 0;
};

}  // namespace velmo
