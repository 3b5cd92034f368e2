#include "editor/list_screen.h"

namespace velmo {

WindowImage<25, 80> make_screen_form(std::uint8_t normal_attribute) {
  WindowImage<25, 80> image{};
  image.set_all_attributes(normal_attribute);
  return image;
}

}  // namespace velmo
