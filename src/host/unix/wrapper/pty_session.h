// COMMAND running on the slave side of a new pseudo-terminal.
#pragma once

#include <sys/types.h>
#include <sys/ioctl.h>
#include <termios.h>

#include <string>
#include <vector>

#include "host/unix/unique_fd.h"

namespace velmo {

struct PtySession {
  UniqueFd master;
  pid_t child = -1;
  std::string error;  // empty when COMMAND was started
};

// Starts argv (empty: $SHELL, else /bin/sh) with the given terminal settings and
// size, and with VELMO_KIT set to kit_chain in its environment.
PtySession start_command(const std::vector<std::string>& argv, const termios* settings,
                         const winsize* size, const std::string& kit_chain);

// The exit status a shell would report for a waitpid status.
int exit_status_of(int wait_status);

}  // namespace velmo
