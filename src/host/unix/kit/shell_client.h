// velmo --add and --list: the shell's way to the user's list, through a
// resident copy with the hotkey, which does the work: the copy of its own
// terminal first, else any copy with a socket in the runtime directory. Each
// prints at most one line on standard error and answers the exit status: 0
// done, 1 refused or no copy running.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velmo {

// Where the copies are: the terminal's chain (VELMO_KIT, may be null) and the
// runtime directories to look in.
struct KitPlaces {
  const char* kit_chain = nullptr;
  std::vector<std::string> runtime_directories;
};

int add_from_shell(std::uint8_t hotkey_scan_code, std::string_view utf8_text,
                   const KitPlaces& places);
// The tasks go to standard output, one line each, as UTF-8.
int list_from_shell(std::uint8_t hotkey_scan_code, const KitPlaces& places);

}  // namespace velmo
