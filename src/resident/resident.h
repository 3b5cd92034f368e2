// The resident kernel on a terminal: COMMAND wrapped in a pseudo-terminal, the
// relay both ways, the hotkey hook, and the pop-up's host side (its keys, its
// frames, and the interrupted screen put back).
#pragma once

#include <string>
#include <vector>

#include "editor/velmo_state.h"
#include "resident/kit_protocol.h"

namespace velmo {

inline constexpr char PROGRAM_NAME[] = "ZefVELMO";

// Becomes resident around COMMAND and returns COMMAND's exit status when it ends,
// or 1 with a message on stderr when it cannot start.
int install_resident(VelmoState& state, const std::vector<std::string>& command,
                     const std::string& runtime_directory);

}  // namespace velmo
