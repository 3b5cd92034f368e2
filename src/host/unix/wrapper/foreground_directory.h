// Where the interrupted program stands: relative file names typed in the pop-up
// mean what they would mean to the program in the foreground of COMMAND's terminal.
#pragma once

#include <string>

namespace velmo {

// A name for the current directory of the foreground process group of the
// terminal whose master side is master_fd, which the system resolves to the
// directory itself, also one since removed or renamed, never to the text of
// its path (platform::current_directory_of). "" (velmo's own) when the host
// cannot tell.
std::string foreground_directory(int master_fd);

}  // namespace velmo
