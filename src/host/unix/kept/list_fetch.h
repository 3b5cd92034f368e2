// The hotkey's side of the hand-over: the list for this terminal's pop-up,
// asked of the terminal whose pop-up holds it when one does.
#pragma once

#include <cstdint>
#include <string>

#include "host/unix/kept/shared_list.h"

namespace velmo {

enum class ListFetch {
  TAKEN,      // the list is this pop-up's
  BUSY,       // the pop-up holding it is inside a step that cannot be left
  NO_ANSWER,  // it is held, and its holder did not let it go in time
};

// Takes the list, asking its holder (through its socket in runtime_directory,
// with the usual peer checks) to close its pop-up first.
ListFetch fetch_list(SharedList& shared, const std::string& runtime_directory,
                     std::uint8_t hotkey_scan_code);

}  // namespace velmo
