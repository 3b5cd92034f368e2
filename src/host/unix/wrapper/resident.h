// The resident kernel on a terminal: COMMAND wrapped in a pseudo-terminal, the
// relay both ways, the hotkey hook, and the pop-up's host side (its keys, its
// frames, and the interrupted screen put back).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "editor/velmo_state.h"
#include "host/unix/kept/shared_list.h"
#include "host/unix/kit/kit_protocol.h"
#include "resident/program_name.h"

namespace velmo {

// Becomes resident around COMMAND and returns COMMAND's exit status when it ends,
// or 1 with a message on stderr when it cannot start. The list is shared's.
// `printed` is what velmo wrote to the terminal before (its banner).
int install_resident(VelmoState& state, SharedList& shared,
                     const std::vector<std::string>& command,
                     const std::string& runtime_directory, std::string_view printed = {});

}  // namespace velmo
