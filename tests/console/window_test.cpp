/*
 * Tests the exchange of a rectangle of screen cells with an image in memory. One call puts the
 * window up and leaves the covered cells in the image; a second call with the same rectangle
 * reverses it, so the same storage holds the window and what lay beneath it by turns. Whatever is
 * drawn inside the rectangle between the two calls goes back into the image with the window. The
 * calls therefore have to come in pairs.
 */
#include "console/window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/drawing.h"

namespace velmo {
namespace {

// ---------------------------------------------------------------- fixtures

// The interrupted program's screen: every cell different.
Screen program_screen() {
  Screen screen;
  for (int k = 0; k < SCREEN_ROWS * SCREEN_COLUMNS; ++k)
    screen.cells[k] = Cell{static_cast<std::uint8_t>(k % 256), static_cast<std::uint8_t>(k * 7 % 256)};
  return screen;
}

// A window's own contents: characters from 'a', attributes from 40h, distinct per cell.
template <int H, int W>
WindowImage<H, W> window_image() {
  WindowImage<H, W> image;
  for (int row = 0; row < H; ++row)
    for (int column = 0; column < W; ++column) {
      int k = row * W + column;
      image.character(row, column) = static_cast<std::uint8_t>('a' + k % 26);
      image.attribute(row, column) = static_cast<std::uint8_t>(0x40 + k % 64);
    }
  return image;
}

// Cursor position and pending beeps are left out of the comparison.
bool same_cells(const Screen& a, const Screen& b) { return a.cells == b.cells; }

// ---------------------------------------------------------------- the exchange

// 2 rows by 3 columns, not square, so a row/column mix-up in the layout shows.
TEST(SwapWindow, ImageLayoutIsCharactersThenAttributesInReadingOrder) {
  Screen screen = program_screen();
  const Screen before = screen;
  WindowImage<2, 3> image = window_image<2, 3>();
  // The swap overwrites image, so the window's contents are kept here for the comparison.
  const WindowImage<2, 3> shown = image;
  swap_window(screen, image, 10, 40);

  for (int row = 0; row < 2; ++row)
    for (int column = 0; column < 3; ++column) {
      // For row 1, column 1, k is 4: its character is byte 4 and its attribute byte 10, since the
      // six characters come first.
      int k = row * 3 + column;
      const Cell& under = before.at(10 + row, 40 + column);
      EXPECT_EQ(image.bytes[k], under.character) << "cell " << k;
      EXPECT_EQ(image.bytes[6 + k], under.attribute) << "cell " << k;
      EXPECT_EQ(screen.at(10 + row, 40 + column),
                (Cell{shown.bytes[k], shown.bytes[6 + k]}))
          << "cell " << k;
    }
  for (int row = 0; row < SCREEN_ROWS; ++row)
    for (int column = 0; column < SCREEN_COLUMNS; ++column) {
      bool inside = row >= 10 && row <= 11 && column >= 40 && column <= 42;
      if (!inside) {
        EXPECT_EQ(screen.at(row, column), before.at(row, column)) << row << "," << column;
      }
    }
}

TEST(SwapWindow, TwiceRestoresBothScreenAndImage) {
  struct Case {
    int top, left, bottom, right;
  };
  const Case cases[] = {
      {0, 0, 24, 79},   // list screen
      {2, 0, 20, 79},   // help screen
      {21, 13, 21, 66}, // message line
      {8, 25, 13, 54},  // error box
      {24, 79, 24, 79}, // a single cell in the corner
  };
  for (const Case& c : cases) {
    Screen screen = program_screen();
    const Screen before = screen;
    // Both corners are inside the rectangle: the error box is 6 rows by 30 columns, so n is 180
    // and the image needs 360 bytes.
    int n = (c.bottom - c.top + 1) * (c.right - c.left + 1);
    std::vector<std::uint8_t> image(2 * n);
    for (int k = 0; k < 2 * n; ++k) image[k] = static_cast<std::uint8_t>(255 - k % 200);
    const std::vector<std::uint8_t> original = image;
    swap_window(screen, image, c.top, c.left, c.bottom, c.right);
    // Without this check, a swap that did nothing would pass the ones below.
    EXPECT_FALSE(same_cells(screen, before));
    swap_window(screen, image, c.top, c.left, c.bottom, c.right);
    SCOPED_TRACE(::testing::Message() << c.top << "," << c.left << "-" << c.bottom << "," << c.right);
    EXPECT_TRUE(same_cells(screen, before));
    EXPECT_EQ(image, original);
  }
}

TEST(SwapWindow, DrawingWhileShownIsKeptForTheNextShowing) {
  Screen screen = program_screen();
  const Screen before = screen;
  WindowImage<25, 80> form = window_image<25, 80>();

  swap_window(screen, form, 0, 0);
  // Twelve characters from column 30 end at column 41. The cursor stays at (0, 0), which the next
  // call relies on.
  put_text(screen, "Things To Do", 0, 30, 0x70);
  put_char(screen, '!');  // at the cursor, (0, 0), keeping the window's attribute
  swap_window(screen, form, 0, 0);
  EXPECT_TRUE(same_cells(screen, before));
  EXPECT_EQ(form.character(0, 30), 'T');
  EXPECT_EQ(form.character(0, 41), 'o');
  EXPECT_EQ(form.attribute(0, 41), 0x70);
  EXPECT_EQ(form.character(0, 0), '!');
  // The form has been drawn on, so a fresh image supplies the original attribute.
  EXPECT_EQ(form.attribute(0, 0), (window_image<25, 80>().attribute(0, 0)));

  // The next pop-up, over a screen the program has changed meanwhile.
  fill_cells(screen, 'z', 24, 0, 80, 0x1E);
  // The covered cells have to come back as they are now, not as they were at the first showing.
  const Screen changed = screen;
  swap_window(screen, form, 0, 0);
  EXPECT_EQ(screen.at(0, 30), (Cell{'T', 0x70}));
  EXPECT_EQ(screen.at(0, 0).character, '!');
  // Cell 1920 of the image is w (1920 % 26 is 22), so the z just filled in must be covered.
  EXPECT_EQ(screen.at(24, 0).character, (window_image<25, 80>().character(24, 0)));
  swap_window(screen, form, 0, 0);
  EXPECT_TRUE(same_cells(screen, changed));
}

// The message line: row 21, columns 13-66 and nothing either side.
TEST(SwapWindow, MessageLineRectangleIsExactlyFiftyFourCells) {
  Screen screen = program_screen();
  const Screen before = screen;
  WindowImage<1, 54> area;
  for (int column = 0; column < 54; ++column) {
    area.character(0, column) = '=';
    area.attribute(0, column) = 0x70;
  }
  swap_window(screen, area, 21, 13);
  // The rows above and below are included to catch a rectangle that is too tall or starts in the
  // wrong row.
  for (int row = 20; row <= 22; ++row)
    for (int column = 0; column < SCREEN_COLUMNS; ++column) {
      bool inside = row == 21 && column >= 13 && column <= 66;
      EXPECT_EQ(screen.at(row, column), (inside ? Cell{'=', 0x70} : before.at(row, column)))
          << row << "," << column;
    }
  // The image now holds the covered cells, so its two ends must match columns 13 and 66.
  EXPECT_EQ(area.character(0, 0), before.at(21, 13).character);
  EXPECT_EQ(area.character(0, 53), before.at(21, 66).character);
  EXPECT_EQ(area.attribute(0, 53), before.at(21, 66).attribute);
}

}  // namespace
}  // namespace velmo
