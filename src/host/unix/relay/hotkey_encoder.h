// The hotkey as the terminal would have sent it to COMMAND, under COMMAND's own
// keyboard modes (not the ones the pop-up asked the terminal for).
#pragma once

#include <cstdint>
#include <string>

#include "host/unix/relay/output_tracker.h"

namespace velmo {

// Empty when no terminal key gives this scan code with ASCII 0.
std::string encode_hotkey(std::uint8_t scan_code, const CommandModes& modes);

}  // namespace velmo
