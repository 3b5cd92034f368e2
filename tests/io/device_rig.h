// io on the parts it uses, without a pop-up: the real error box over a plain
// screen, answered by scripted keys that photograph the screen each time the
// box asks, and the box's state for the test to look at.
#pragma once

#include "resident/error_box.h"
#include "support/memory_console.h"

namespace velmo::testing {

struct DeviceRig {
  Screen screen;
  PhotographingKeys keys{screen};
  ErrorState errors;
  ErrorBoxImage box_image = make_error_box();
  ErrorBox error_box{screen, keys, errors, box_image};

  DeviceRig() { fill_with_distinct_cells(screen); }
  DeviceRig(const DeviceRig&) = delete;
  DeviceRig& operator=(const DeviceRig&) = delete;
};

}  // namespace velmo::testing
