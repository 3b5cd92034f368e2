// The names a replacement carries beside the file it replaces while it is
// being written, and the clearing away of those that a killed copy of velmo
// left behind.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace velmo {

// ".velmo-save-PID-SERIAL": hidden, and naming the process that owns it.
std::string save_temporary_name(pid_t owner, unsigned serial);
// The owner of a name of that form, or 0 when the name is not one.
pid_t save_temporary_owner(std::string_view name);

// Removes from a directory the temporaries of processes that no longer run.
// Those of running processes, also of other users, are theirs and stay, and
// so are self's own.
// Nothing is reported: a temporary that cannot be removed is no reason for a
// save to fail. calls counts the system calls made.
// directory is a descriptor of it (O_PATH will do).
void remove_stale_temporaries(int directory, pid_t self, std::uint64_t& calls);

}  // namespace velmo
