// What the process needs of the machine before it takes the terminal: enough
// descriptors for everything it holds at once, and the terminal's foreground.
#pragma once

#include <string>

namespace velmo {

// The descriptors a resident copy holds at most at one time, beside those it
// inherited: the terminal's three, the listening socket, the pseudo-terminal's
// master, the relay's two wake pipes, every query being served, and what a
// pop-up opens while it works (a list file and its directory, a save's
// temporary file, the printer command's pipes, the interrupted program's
// current directory), with room for the kept state.
int descriptors_needed();

// Raises the soft limit on open files to what is needed where the hard limit
// allows; "" then, else the one line that says why velmo cannot start.
std::string claim_descriptors();

// Started in the background (`velmo &`), velmo would take the terminal's
// settings while the shell holds it, and be stopped as soon as it set its own:
// it stops itself instead, as a shell does, until it is brought to the
// foreground. Returns at once where fd is no terminal or already in front.
void wait_for_foreground(int fd);

}  // namespace velmo
