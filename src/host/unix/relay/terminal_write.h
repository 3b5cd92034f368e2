// Every write to the outer terminal, from the relay threads and the pop-up
// alike, goes through here: a terminal whose file description another program
// made non-blocking answers EAGAIN when it stops reading, and that must be a
// wait, not a loop that burns a processor until the terminal reads again.
#pragma once

#include <string_view>

namespace velmo {

// Writes every byte, waiting for the descriptor to take more whenever it is
// full; false once it cannot be written at all (a hang-up, a closed terminal).
bool write_fully(int fd, std::string_view bytes);

}  // namespace velmo
