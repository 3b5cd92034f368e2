/*
 * Builds and parses the names of save temporaries and clears a directory of those whose owner is
 * gone. The sweep gives each entry name to the parser, which yields a pid or 0, and unlinks the
 * entry only when that pid is neither self's nor in use.
 */
#include "host/unix/files/save_temporaries.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <limits>

namespace velmo {

namespace {

constexpr std::string_view PREFIX = ".velmo-save-";

bool all_digits(std::string_view text) {
  // Without this ".velmo-save-812-" would pass with an empty serial; ".velmo-save-812-3" belongs
  // to 812.
  if (text.empty()) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

// Only a process that is certainly gone: EPERM means it runs as another user.
bool process_gone(pid_t pid, std::uint64_t& calls) {
  ++calls;
  return ::kill(pid, 0) != 0 && errno == ESRCH;
}

}  // namespace

std::string save_temporary_name(pid_t owner, unsigned serial) {
  return std::string(PREFIX) + std::to_string(owner) + "-" + std::to_string(serial);
}

pid_t save_temporary_owner(std::string_view name) {
  if (name.substr(0, PREFIX.size()) != PREFIX) return 0;
  name.remove_prefix(PREFIX.size());
  const std::size_t dash = name.find('-');
  if (dash == std::string_view::npos) return 0;
  const std::string_view pid_text = name.substr(0, dash);
  if (!all_digits(pid_text) || !all_digits(name.substr(dash + 1))) return 0;
  long long pid = 0;
  const auto [end, error] = std::from_chars(pid_text.data(), pid_text.data() + pid_text.size(), pid);
  // Zero is refused because kill(0, 0) would address the caller's own process group, and the upper
  // limit keeps the cast from changing the number.
  if (error != std::errc() || pid <= 0 || pid > std::numeric_limits<pid_t>::max()) return 0;
  return static_cast<pid_t>(pid);
}

void remove_stale_temporaries(int directory, pid_t self, std::uint64_t& calls) {
  ++calls;
  // Opening "." anew gives a readable descriptor even from an O_PATH one, and closedir can close
  // it without touching the caller's.
  const int fd = ::openat(directory, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  DIR* dir = ::fdopendir(fd);
  if (dir == nullptr) {
    ::close(fd);
    return;
  }
  calls += 2;  // the getdents calls of a directory of a few hundred names
  while (const dirent* entry = ::readdir(dir)) {
    const pid_t owner = save_temporary_owner(entry->d_name);
    if (owner == 0 || owner == self || !process_gone(owner, calls)) continue;
    ++calls;
    (void)::unlinkat(::dirfd(dir), entry->d_name, 0);
  }
  ++calls;
  ::closedir(dir);
}

}  // namespace velmo
