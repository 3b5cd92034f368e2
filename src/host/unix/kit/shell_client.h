// velmo --add and --list: the shell's way to the list of the resident copy of
// its own terminal, which does the work. Each prints at most one line on
// standard error and answers the exit status: 0 done, 1 refused or no copy here.
#pragma once

#include <cstdint>
#include <string_view>

namespace velmo {

int add_from_shell(std::uint8_t hotkey_scan_code, std::string_view utf8_text,
                   const char* kit_chain);
// The tasks go to standard output, one line each, as UTF-8.
int list_from_shell(std::uint8_t hotkey_scan_code, const char* kit_chain);

}  // namespace velmo
