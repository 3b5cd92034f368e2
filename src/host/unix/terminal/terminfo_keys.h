// The terminal's own codes for shifted function keys, read from its compiled terminfo entry.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "console/keyboard.h"

namespace velmo {

// kf11-kf20 of the entry for term (normally $TERM), paired with Shift-F1 to Shift-F10
// (scan codes 54h-5Dh), for KeyDecoder::add_sequence. The entry is looked for in $TERMINFO,
// ~/.terminfo, $TERMINFO_DIRS, /etc/terminfo, /lib/terminfo and /usr/share/terminfo, in
// both the letter (x/xterm) and the hex (78/xterm) directory layouts; the first one found
// is the terminal's. Left out: strings whose first key the built-in tables already read as
// another key (xterm's kf13 is its Shift-F1), strings that open a paste, and repeats.
// A missing, unreadable or malformed entry, or a name that is not a plain file name, gives
// an empty list.
std::vector<std::pair<std::string, KeyStroke>> shifted_function_keys(const char* term);

}  // namespace velmo
