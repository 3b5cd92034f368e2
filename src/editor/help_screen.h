// The help window's image: rows 2-20 of the screen, exchanged, never drawn.
#pragma once

#include <cstdint>

#include "console/window.h"

namespace velmo {

using HelpImage = WindowImage<19, 80>;

inline constexpr int HELP_TOP_ROW = 2;
// Where the cursor keys' line keeps its right arrow: image row 11 (screen row
// 13), column 48.
inline constexpr int HELP_ARROW_ROW = 11;
inline constexpr int HELP_ARROW_COLUMN = 48;

// The help text as stored before start-up, with its fourth cursor arrow still a
// full stop; every attribute is normal_attribute.
HelpImage make_help_image(std::uint8_t normal_attribute);
// Puts the right arrow (1Ah) in its place; the start-up does this once.
void store_help_arrow(HelpImage& image);

}  // namespace velmo
