/*
 * Builds a help image, value-initialised first, then given one attribute throughout.
 */
#include "commands/help_screen.h"

namespace velmo {

HelpImage make_help_image(std::uint8_t normal_attribute) {
  HelpImage image{};
  image.set_all_attributes(normal_attribute);
  return image;
}

}  // namespace velmo
