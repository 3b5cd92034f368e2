// Ctrl-C: the user steps the foreground and background colours of the whole
// pop-up with single keys while watching the result.
#pragma once

#include <cstdint>

namespace velmo {

struct Popup;

void colour_change(Popup& p);

// The next normal attribute of each step: the foreground runs through its 16
// values and the background through its 8, both skipping the values that would
// make the text the colour of its background. Blink is never set.
std::uint8_t foreground_step(std::uint8_t normal_attribute);
std::uint8_t background_step(std::uint8_t normal_attribute);

}  // namespace velmo
