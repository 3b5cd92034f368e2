/*
 * Gives both stored screen images the same normal attribute in one step.
 */
#include "editor/velmo_state.h"

namespace velmo {

void recolour_images(VelmoState& v, std::uint8_t normal_attribute) {
  v.screen_form.set_all_attributes(normal_attribute);
  v.help_image.set_all_attributes(normal_attribute);
}

}  // namespace velmo
