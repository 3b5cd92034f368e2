#include "host/unix/wrapper/foreground_directory.h"

#include <unistd.h>

#include "host/unix/platform/platform.h"

namespace velmo {

std::string foreground_directory(int master_fd) {
  const pid_t group = ::tcgetpgrp(master_fd);
  if (group <= 0) return "";
  // The group leader stands for the group: a shell's job, or the shell itself.
  const std::string cwd = platform::current_directory_of(group);
  return !cwd.empty() && ::access(cwd.c_str(), X_OK) == 0 ? cwd : "";
}

}  // namespace velmo
