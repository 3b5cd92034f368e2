// Reading a Screen as text for assertions, and writing expected rows readably.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "console/screen.h"

namespace velmo::testing {

// The 80 CP437 characters of a screen row, from a column to the end or for a count.
std::string row_text(const Screen& screen, int row, int column = 0, int count = -1);
// UTF-8 text (box-drawing characters, arrows) turned into its CP437 bytes; throws
// on a character that code page 437 lacks.
std::string cp437_from_utf8(std::string_view text);
// A row's attributes as one letter per cell: 'n' for normal, 'h' for highlight,
// '?' for anything else.
std::string attribute_row(const Screen& screen, int row, std::uint8_t normal,
                          std::uint8_t highlight);
// The whole screen as 25 UTF-8 lines, for failure messages.
std::string screen_picture(const Screen& screen);

}  // namespace velmo::testing
