// The list screen: its form, the date line, task rows, the message line and refresh_step.
#pragma once

#include <cstdint>

#include "console/window.h"

namespace velmo {

// The initial list screen image with every attribute set to normal_attribute.
WindowImage<25, 80> make_screen_form(std::uint8_t normal_attribute);

}  // namespace velmo
