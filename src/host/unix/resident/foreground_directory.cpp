#include "host/unix/resident/foreground_directory.h"

#include <limits.h>
#include <unistd.h>

#include <vector>

namespace velmo {

namespace {

std::string own_directory() {
  std::vector<char> buffer(PATH_MAX);
  if (::getcwd(buffer.data(), buffer.size()) == nullptr) return "/";
  return buffer.data();
}

}  // namespace

std::string foreground_directory(int master_fd) {
  pid_t group = ::tcgetpgrp(master_fd);
  if (group <= 0) return own_directory();
  // The group leader stands for the group: a shell's job, or the shell itself.
  std::string link = "/proc/" + std::to_string(group) + "/cwd";
  std::vector<char> buffer(PATH_MAX);
  ssize_t length = ::readlink(link.c_str(), buffer.data(), buffer.size() - 1);
  if (length <= 0) return own_directory();
  return std::string(buffer.data(), static_cast<std::size_t>(length));
}

}  // namespace velmo
