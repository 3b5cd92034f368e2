// The list screen image: the whole screen, exchanged with it at each pop-up's start and end.
#pragma once

#include <cstdint>

#include "console/window.h"

namespace velmo {

using ScreenForm = WindowImage<25, 80>;

// The empty form with every attribute set to normal_attribute.
ScreenForm make_screen_form(std::uint8_t normal_attribute);

}  // namespace velmo
