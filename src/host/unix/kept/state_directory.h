// The user's private directory for what velmo keeps between processes.
#pragma once

#include <sys/types.h>

#include <string>

#include "host/unix/unique_fd.h"

namespace velmo {

// $XDG_STATE_HOME/velmo when that is an absolute path, else ~/.local/state/velmo;
// "" without either.
std::string state_directory_path(const char* state_home, const char* home);

// That directory, made (with its missing parents) mode 0700, opened into
// `directory`. One that is there already must be a real directory of the
// user's own, not a symbolic link. Returns "" when it is fit, else why not.
std::string open_state_directory(const std::string& path, uid_t uid, UniqueFd& directory);

}  // namespace velmo
