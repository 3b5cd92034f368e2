// The modes that change where and how text lands on the terminal: the character
// sets and the shift state, origin mode and the scroll region. The pop-up draws
// with them at their defaults and gives COMMAND's back on close.
#pragma once

#include <string>

#include "host/unix/relay/output_tracker.h"

namespace velmo {

// ASCII shifted in, origin mode off, the whole screen to scroll. The cursor goes home.
std::string drawing_modes_reset();

// COMMAND's modes again. Setting a scroll region or origin mode sends the cursor home,
// so this goes where the cursor is put back next (by DECRC, as on leaving the
// alternate screen), or through the form with the cursor.
std::string drawing_modes_back(const CommandModes& modes);

// The same, then the cursor at (row, column) of the whole screen, 0-based: relative
// to the scroll region's top where origin mode is on.
std::string drawing_modes_back_at(const CommandModes& modes, int row, int column);

}  // namespace velmo
