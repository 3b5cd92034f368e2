#include "host/unix/relay/terminal_write.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace velmo {

bool write_fully(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t count = ::write(fd, bytes.data(), bytes.size());
    if (count > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(count));
      continue;
    }
    if (count < 0 && errno == EINTR) continue;
    if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd writable{fd, POLLOUT, 0};
      // POLLHUP or POLLERR make the next write fail, which ends the loop.
      if (::poll(&writable, 1, -1) < 0 && errno != EINTR) return false;
      continue;
    }
    return false;
  }
  return true;
}

}  // namespace velmo
