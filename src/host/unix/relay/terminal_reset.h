// What velmo writes to the outer terminal on its way out, so that the shell
// it returns to finds the terminal in its ordinary modes.
#pragma once

#include <string>

#include "host/unix/relay/output_tracker.h"

namespace velmo {

// Undoes what COMMAND left switched on: its alternate screen, keyboard modes
// and cursor as followed in its output; and, when COMMAND is still running
// (velmo ends under it), the modes a full-screen program sets that are not
// followed: mouse and focus reports, bracketed paste, application keys.
// Nothing that is already off is touched, except those untracked modes; then
// a new line, as COMMAND's last line may be unfinished.
std::string outer_terminal_reset(const CommandModes& modes, bool command_running);

}  // namespace velmo
