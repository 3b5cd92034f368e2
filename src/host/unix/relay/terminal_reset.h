// What velmo writes to the outer terminal on its way out, so that the shell
// it returns to finds the terminal in its ordinary modes.
#pragma once

#include <string>
#include <string_view>

#include "host/unix/relay/output_tracker.h"

namespace velmo {

// Undoes what COMMAND left switched on: its alternate screen, keyboard modes
// and cursor as followed in its output; and, when COMMAND is still running
// (velmo ends under it), the modes a full-screen program sets that are not
// followed: mouse and focus reports, bracketed paste, application keys.
// Nothing that is already off is touched, except those untracked modes; then
// a new line, as COMMAND's last line may be unfinished.
// A cursor style COMMAND set goes back to `cursor_style_back`, the terminal's own.
std::string outer_terminal_reset(const CommandModes& modes, bool command_running,
                                 std::string_view cursor_style_back = "\x1b[0 q");

}  // namespace velmo
