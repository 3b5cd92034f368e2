// The help window's image: rows 2-20 of the screen, exchanged, never drawn.
#pragma once

#include <cstdint>

#include "console/window.h"

namespace velmo {

using HelpImage = WindowImage<19, 80>;

// The help text as stored before start-up, with its fourth cursor arrow still a
// full stop; every attribute is normal_attribute.
HelpImage make_help_image(std::uint8_t normal_attribute);

}  // namespace velmo
