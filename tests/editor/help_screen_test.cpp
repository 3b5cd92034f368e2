// The help image as stored, before and after the start-up's arrow, and its colours.
#include "editor/help_screen.h"

#include <gtest/gtest.h>

#include <string>

#include "editor/velmo_state.h"
#include "help_rows.h"
#include "support/screen_text.h"

namespace velmo::testing {
namespace {

// These tests read the help image row by row as raw characters and compare each row with the
// shared text converted to code page 437, once with the arrow's place still a dot and again after
// the store. Separate tests check the attributes, first as the image is made and then after both
// stored images are recoloured.
std::string image_row(const HelpImage& image, int row) {
  std::string text;
  for (int column = 0; column < HelpImage::columns; ++column)
    text += static_cast<char>(image.character(row, column));
  return text;
}

void expect_help_rows(const HelpImage& image, bool arrow_stored) {
  for (int row = 0; row < HelpImage::rows; ++row) {
    SCOPED_TRACE(row + 2);
    std::string expected = cp437_from_utf8(HELP_ROWS[row]);
    // Only index 11, screen row 13, differs before the store. The assertion first proves that
    // column 48 of the expected text is the arrow, so the dot cannot land elsewhere if the table
    // changes.
    if (row == 11 && !arrow_stored) {
      ASSERT_EQ(expected[48], '\x1A');
      expected[48] = '.';
    }
    EXPECT_EQ(image_row(image, row), expected);
  }
}

TEST(HelpImage, RowsBeforeAndAfterTheArrowIsStored) {
  HelpImage image = make_help_image(0x07);
  expect_help_rows(image, false);
  store_help_arrow(image);
  expect_help_rows(image, true);
  store_help_arrow(image);  // the start-up's one store is all it takes; again changes nothing
  expect_help_rows(image, true);
}

TEST(HelpImage, AttributesAreTheNormalOne) {
  const HelpImage image = make_help_image(0x1E);
  for (int row = 0; row < HelpImage::rows; ++row)
    for (int column = 0; column < HelpImage::columns; ++column)
      ASSERT_EQ(image.attribute(row, column), 0x1E);
}

TEST(RecolourImages, RewritesEveryAttributeOfBothImages) {
  auto v = std::make_unique<VelmoState>();
  // Scatter other colours first, as a list screen left after marking would hold.
  for (int k = 0; k < 2000; k += 7) v->screen_form.bytes[2000 + k] = static_cast<std::uint8_t>(k);
  for (int k = 0; k < 1520; k += 5) v->help_image.bytes[1520 + k] = static_cast<std::uint8_t>(k);
  const auto form_characters = v->screen_form.bytes;
  const auto help_characters = v->help_image.bytes;

  recolour_images(*v, 0x4F);
  // The form keeps 2000 characters (25 rows of 80) and then 2000 attributes; the help image splits
  // at 1520, 19 rows of 80.
  for (int k = 0; k < 2000; ++k) {
    ASSERT_EQ(v->screen_form.bytes[2000 + k], 0x4F) << k;
    ASSERT_EQ(v->screen_form.bytes[k], form_characters[k]) << k;
  }
  for (int k = 0; k < 1520; ++k) {
    ASSERT_EQ(v->help_image.bytes[1520 + k], 0x4F) << k;
    ASSERT_EQ(v->help_image.bytes[k], help_characters[k]) << k;
  }
}

}  // namespace
}  // namespace velmo::testing
