// The error box's empty frame, made once when a copy starts (a file of its
// own, so that a resident build can leave it with the start-up).
#include "console/box_glyphs.h"
#include "resident/error_box.h"

namespace velmo {

namespace {

constexpr std::uint8_t BOX_ATTRIBUTE = 0x70;

}  // namespace

ErrorBoxImage make_error_box() {
  ErrorBoxImage box;
  constexpr int last_row = ErrorBoxImage::rows - 1, last_column = ErrorBoxImage::columns - 1;
  for (int row = 0; row <= last_row; ++row) {
    for (int column = 0; column <= last_column; ++column) {
      const bool edge_row = row == 0 || row == last_row;
      const bool edge_column = column == 0 || column == last_column;
      char c = ' ';
      if (edge_row && edge_column) {
        c = row == 0 ? (column == 0 ? glyph::DOUBLE_DOWN_RIGHT : glyph::DOUBLE_DOWN_LEFT)
                     : (column == 0 ? glyph::DOUBLE_UP_RIGHT : glyph::DOUBLE_UP_LEFT);
      } else if (edge_row) {
        c = glyph::DOUBLE_HORIZONTAL;
      } else if (edge_column) {
        c = glyph::DOUBLE_VERTICAL;
      }
      box.character(row, column) = static_cast<std::uint8_t>(c);
    }
  }
  box.set_all_attributes(BOX_ATTRIBUTE);
  return box;
}

}  // namespace velmo
